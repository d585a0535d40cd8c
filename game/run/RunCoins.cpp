/*
 * Turns a score into coins: 17500 with a best gives 675, flattened to 543.
 */
#include "game/run/RunCoins.h"

#include <cmath>
#include <cstdlib>

int RunCoins(int score, bool isBestScore) {
  int c = std::abs(score / 35);
  if (isBestScore) c += std::abs(static_cast<int>(std::trunc(score * 0.01)));
  if (c > 500) c = std::abs(score / 400) + 500;
  return c;
}
