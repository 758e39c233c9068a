#ifndef VEXOISOTROPICWAVELETS_H
#define VEXOISOTROPICWAVELETS_H

#include <cmath>

namespace vexo
{
  namespace wavelets
  {
    constexpr double Pi = 3.14159265358979323846;
    constexpr double Ln2 = 0.693147180559945309417;

    /** Radial profiles psi(v) of the isotropic wavelets, v >= 0 in cycles per sample (after the band
     *  split's warping). Each is zero outside its range and satisfies psi(v)^2 + psi(2v)^2 = 1 on
     *  (1/8, 1/4]. Operations are ordered as written: the references depend on the rounding. */
    struct HeldIsotropicWavelet
    {
      /** Polynomial of order 5 of Held et al., in t = 8x. Summed by increasing power with std::pow:
       *  terms up to 3e5 cancel to at most 0.25, and Horner's rule rounds differently. */
      static double Polynomial(double x)
      {
        const double t = 8.0 * x;
        return -2656.0 + 22176.0 * t - 83160.0 * std::pow(t, 2.0) + 184800.0 * std::pow(t, 3.0) -
               270270.0 * std::pow(t, 4.0) + 273042.0 * std::pow(t, 5.0) - 194386.5 * std::pow(t, 6.0) +
               97515.0 * std::pow(t, 7.0) - 33783.75 * std::pow(t, 8.0) + 7700.0 * std::pow(t, 9.0) -
               1039.5 * std::pow(t, 10.0) + 63.0 * std::pow(t, 11.0);
      }

      static double Evaluate(double v)
      {
        if (v > 0.125 && v <= 0.25)
          return std::cos((2.0 * Pi) * Polynomial(v));
        if (v > 0.25 && v <= 0.5)
          return std::sin((2.0 * Pi) * Polynomial(v / 2.0));
        return 0.0;
      }
    };

    /** Papadakis' variance-optimal profile, kappa = 0.75. psi(1/8) and psi(1/2) come out exactly 0. */
    struct VowIsotropicWavelet
    {
      static double Evaluate(double v)
      {
        constexpr double kappa = 0.75;
        const double factor = 2.0 / Ln2;
        if (v >= 0.125 && v < 0.25)
          return std::sqrt(0.5 + std::tan(kappa * (1.0 + factor * std::log(4.0 * v))) / (2.0 * std::tan(kappa)));
        if (v >= 0.25 && v <= 0.5)
          return std::sqrt(0.5 - std::tan(kappa * (1.0 + factor * std::log(2.0 * v))) / (2.0 * std::tan(kappa)));
        return 0.0;
      }
    };

    /** Simoncelli's profile; psi(1/2) is -1.6e-16, not 0. */
    struct SimoncelliIsotropicWavelet
    {
      static double Evaluate(double v)
      {
        if (v > 0.125 && v <= 0.5)
          return std::cos(((0.5 * Pi) * std::log(4.0 * v)) / Ln2);
        return 0.0;
      }
    };

    /** The ideal band: 1 on [1/4, 1/2], both ends included. */
    struct ShannonIsotropicWavelet
    {
      static double Evaluate(double v) { return v >= 0.25 && v <= 0.5 ? 1.0 : 0.0; }
    };

    /** Value of filter j of a bank of `bands` high-pass bands at radial frequency w (cycles per
     *  sample): j = 0 the low-pass, 0 < j < bands a sub-band, j = bands the high-pass. The power
     *  w^bands warps each octave of w onto `bands` octaves. */
    template <typename TWavelet>
    double FilterBankValue(double w, unsigned int bands, unsigned int j)
    {
      constexpr double cutOff = 0.25;
      const double warped = std::pow(w, static_cast<double>(bands));
      if (j == 0)
      {
        const double v = warped * std::pow(2.0, 2.0 * bands - 1.0);
        return v > cutOff ? TWavelet::Evaluate(v) : 1.0;
      }
      if (j < bands)
        return TWavelet::Evaluate(warped * std::pow(2.0, 2.0 * bands - 1.0 - j));
      const double v = warped * std::pow(2.0, bands - 1.0);
      return v < cutOff ? TWavelet::Evaluate(v) : 1.0;
    }
  } // namespace wavelets
} // namespace vexo

#endif
