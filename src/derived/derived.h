// Outputs derived from the band irradiances.
#pragma once

void broadband();   // broadband aerosol optical depth
void illuminance(); // beam and diffuse horizontal illuminance
void PAR();         // beam, diffuse and global horizontal PAR
