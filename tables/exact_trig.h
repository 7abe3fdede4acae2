// Sine and cosine of doubles, correctly rounded: the result is the double
// nearest to the exact value, ties to even, for every finite argument. The
// C libraries differ in the last bit of their sin and cos, and a table entry
// or a motion step must not depend on which one a build links.
//
// The usual path works in double-double arithmetic (about 102 good bits)
// after a Cody-Waite reduction by pi/2 and rounds when the error bound
// leaves no doubt; otherwise, for large arguments, and for arguments very
// close to a multiple of pi/2, it falls back to fixed-point arithmetic on big
// integers with as many bits as it takes.
#pragma once

namespace qvn {

double ExactSin(double x);
double ExactCos(double x);

// The fallback alone, for tests.
double AccurateSin(double x);
double AccurateCos(double x);

}  // namespace qvn
