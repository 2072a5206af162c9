#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz target into corpus/: the example answers files and one
answers script per combination of switches, with a typical record, a record that is asked
again, a zenith angle out of range and answers that are not plain numbers."""
import itertools
import os
import shutil

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "corpus")
os.makedirs(corpus, exist_ok=True)

for name in sorted(os.listdir(os.path.join(here, "..", "examples"))):
    shutil.copy(os.path.join(here, "..", "examples", name), os.path.join(corpus, "example-" + name))


def config(idata, iwater, ipress, iaer, ialbdo, jhour=0):
    a = [idata]
    if idata >= 1:
        a += [jhour, 40.0, -105.2, 1.6, -7]
    a += [iwater, ipress, iaer]
    if iaer == 1:
        a += [1.3, 1.3, 0.95, 0.9]
    a += [ialbdo]
    if ialbdo == 1:
        a += [0.2]
    a += [0.0002]
    if ipress == 1 and idata == 0:
        a += [1013.25]
    return a


def record(idata, iwater, ipress, iaer, ialbdo, z=30, hour=10, t=20, w=1.5, beta=0.1):
    a = [z, 0.3, beta] if idata == 0 else [2008, 6, 21, hour, 0.3, beta]
    if iaer == 0:
        a += [1.3, 1.3, 0.95, 0.9]
    a += [t, 40] if iwater == 1 else [w]
    if ipress == 0:
        a += [1013]
    if ialbdo == 0:
        a += [0.2]
    return a


def text(values):
    return "\n".join(str(v) for v in values) + "\n"


for sw in itertools.product([0, 1], [0, 1], [0, 1, 2], [0, 1], [0, 1]):
    name = "switches-" + "".join(str(s) for s in sw)
    good = record(*sw)
    rejected = record(*sw, t=80, w=-1, beta=-0.1)
    out_of_range = record(*sw, z=95, hour=23)
    script = text(config(*sw)) + "y\n" + text(good) + "y\n" + text(rejected) + text(good)
    script += "y\n" + text(out_of_range) + "n\n"
    with open(os.path.join(corpus, name + ".txt"), "w") as f:
        f.write(script)

odd = ["nan", "inf", "-inf", "1e40", "-0", "0x1p3", "abc", ""]
for i, v in enumerate(odd):
    sw = (1, 1, 0, 0, 0)
    rec = [v if k % len(odd) == i else x for k, x in enumerate(record(*sw))]
    with open(os.path.join(corpus, "odd-answers-%d.txt" % i), "w") as f:
        f.write(text(config(*sw, jhour=1)) + "y\n" + text(rec) + "Y\n" + text(record(*sw)) + "n\n")
