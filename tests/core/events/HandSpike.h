#pragma once
// A piecewise-linear spike whose measures can be worked out by hand, as the value at offset j
// samples from its peak (mV): flat -60; down to -70 at j = -10 (-0.5 per sample); up to +30 at the
// peak (+10 per sample); down to -70 at j = 20 (-5 per sample); to -80 at j = 30 (-1 per sample);
// back to -60 at j = 70 (+0.5 per sample); flat -60.
inline float HandSpikeAt(int j)
{
    if (j <= -30) return -60.0f;
    if (j <= -10) return -60.0f - 0.5f * float(j + 30);
    if (j <= 0) return -70.0f + 10.0f * float(j + 10);
    if (j <= 20) return 30.0f - 5.0f * float(j);
    if (j <= 30) return -70.0f - float(j - 20);
    if (j <= 70) return -80.0f + 0.5f * float(j - 30);
    return -60.0f;
}
