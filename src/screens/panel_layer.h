// The panel with "OK" at (72, 201), the fixed layer the table, help and
// name-entry screens share.
#pragma once

// Draws it into the frame rows of drawTarget.
void DrawPanelWithOk();

// Puts it into the frame: its prepared rows, else drawn afresh.
void ShowPanelWithOk();
