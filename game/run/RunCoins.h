#pragma once
// The coins the end panel pays for a run, from its score. Whole-number
// arithmetic, divisions truncating toward zero:
//   c = |score / 35|;
//   a run that set the map's new best score adds |trunc(score x 0.01)|;
//   above 500 the pay flattens: c = |score / 400| + 500.
// Pure, so the end panel, the balance report and the tests share one formula.
int RunCoins(int score, bool isBestScore);
