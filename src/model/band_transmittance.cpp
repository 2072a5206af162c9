// Rayleigh, mixed-gas, ozone, nitrogen-dioxide and water-vapour transmittances of the two
// bands (below and above 0.7 um), along the beam and, for NO2 and water vapour, at the
// diffuse air mass amd. Each is a rational fit of an air mass and an absorber amount.
#include "model/model.h"
#include "model/model_kept.h"
#include "record/model_state.h"

namespace clearsky::detail {

void gas_transmittances_band1(ModelState &ms, ModelKept &k) {
    const double masr = ms.masr, masr2 = ms.masr2;
    const double masw = ms.masw, masw2 = ms.masw2;
    const double maso = ms.maso, maso2 = ms.maso2;
    const double uo = ms.uo, uo2 = ms.uo2;
    const double un = ms.un, un2 = ms.un2;
    const double w = ms.w;
    const double amd = ms.amd, amd2 = ms.amd2;

    ms.tranr1 = f32((1 + 1.8169 * masr - 0.033454 * masr2) / (1 + 2.063 * masr + 0.31978 * masr2));
    ms.trang1 =
        f32((1 + 0.95885 * masr + 0.012871 * masr2) / (1 + 0.96321 * masr + 0.015455 * masr2));

    // Ozone absorbs only above a trace amount of 0.01 atm-cm.
    ms.trano1 = 1;
    if (uo > 0.01) {
        const FitCoefficients &o = k.ozone_fit.get({uo, uo2}, [=](FitCoefficients &f) {
            f.c1 = f32(uo * (10.979 - 8.5421 * uo) / (1 + 2.0115 * uo + 40.189 * uo2));
            f.c2 = f32(uo * (-0.027589 - 0.005138 * uo) / (1 - 2.4857 * uo + 13.942 * uo2));
            f.c3 = f32(uo * (10.995 - 5.5001 * uo) / (1 + 1.6784 * uo + 42.406 * uo2));
        });
        const double o1 = o.c1, o2 = o.c2, o3 = o.c3;
        ms.trano1 = f32((1 + o1 * maso + o2 * maso2) / (1 + o3 * maso));
    }

    // Nitrogen dioxide; the fit is capped at 1 (it rises above 1 at large air masses).
    const FitCoefficients &n = k.no2_fit.get({un, un2}, [=](FitCoefficients &f) {
        f.c1 = f32((0.17499 + 41.654 * un - 2146.4 * un2) / (1 + 22295 * un2));
        f.c2 = f32(un * (-1.2134 + 59.324 * un) / (1 + 8847.8 * un2));
        f.c3 = f32((0.17499 + 61.658 * un + 9196.4 * un2) / (1 + 74109 * un2));
    });
    const double n1 = n.c1, n2 = n.c2, n3 = n.c3;
    const double beam = (1 + n1 * masw + n2 * masw2) / (1 + n3 * masw);
    if (beam < 1)
        ms.trann1 = f32(beam);
    else
        ms.trann1 = 1;
    const double diffuse = (1 + n1 * amd + n2 * amd2) / (1 + n3 * amd);
    if (diffuse < 1)
        ms.tnp1 = f32(diffuse);
    else
        ms.tnp1 = 1;

    // Water vapour, uncapped.
    const FitCoefficients &v = k.water_fit1.get({w}, [=](FitCoefficients &f) {
        f.c1 = f32(w * (0.065445 + 0.00029901 * w) / (1 + 1.2728 * w));
        f.c2 = f32(w * (0.065687 + 0.0013218 * w) / (1 + 1.2008 * w));
    });
    const double v1 = v.c1, v2 = v.c2;
    ms.tranw1 = f32((1 + v1 * masw) / (1 + v2 * masw));
    ms.twp1 = f32((1 + v1 * amd) / (1 + v2 * amd));
}

void gas_transmittances_band2(ModelState &ms, ModelKept &k) {
    const double masr = ms.masr, masr2 = ms.masr2;
    const double masw = ms.masw, masw2 = ms.masw2;
    const double w = ms.w, w2 = ms.w2;
    const double amd = ms.amd, amd2 = ms.amd2;

    ms.tranr2 = f32((1 - 0.010394 * masr) / (1 - 0.00011042 * masr2));
    ms.trang2 = f32((1 + 0.27284 * masr - 0.00063699 * masr2) / (1 + 0.30306 * masr));

    // No ozone or NO2 absorption above 0.7 um; water vapour only when there is some.
    ms.trano2 = 1;
    ms.trann2 = 1;
    ms.tnp2 = 1;
    ms.tranw2 = 1;
    ms.twp2 = 1;
    if (w > 0) {
        const FitCoefficients &q = k.water_fit2.get({w, w2}, [=](FitCoefficients &f) {
            f.c1 = f32(w * (19.566 - 1.6506 * w + 1.0672 * w2) / (1 + 5.4248 * w + 1.6005 * w2));
            f.c2 =
                f32(w * (0.50158 - 0.14732 * w + 0.047584 * w2) / (1 + 1.1811 * w + 1.0699 * w2));
            f.c3 = f32(w * (21.286 - 0.39232 * w + 1.2692 * w2) / (1 + 4.8318 * w + 1.412 * w2));
            f.c4 =
                f32(w * (0.70992 - 0.23155 * w + 0.096514 * w2) / (1 + 0.44907 * w + 0.75425 * w2));
        });
        const double q1 = q.c1, q2 = q.c2, q3 = q.c3, q4 = q.c4;
        ms.tranw2 = f32((1 + q1 * masw + q2 * masw2) / (1 + q3 * masw + q4 * masw2));
        ms.twp2 = f32((1 + q1 * amd + q2 * amd2) / (1 + q3 * amd + q4 * amd2));
    }
}

void gas_transmittances_band1(ModelState &ms) {
    with_kept<ModelKept>([&](ModelKept &k) { gas_transmittances_band1(ms, k); });
}

void gas_transmittances_band2(ModelState &ms) {
    with_kept<ModelKept>([&](ModelKept &k) { gas_transmittances_band2(ms, k); });
}

} // namespace clearsky::detail
