// The free dog: drawing, walking, climbing, points, webs and the catch test.
#pragma once

void UpdateDog();

// The row is finished: the climb begins and the row's points are added.
void BeginClimb();

// A climb has ended on row 11 or above: the web is finished.
void FinishWeb();
