// The help page.
#pragma once

void HelpFrame();

// The page's fixed layer: the backdrop, "HELP" at (56, 4) and the page's text.
void DrawHelpFixedLayer();

// The eleven rows of the page's text, in white, over whatever the frame holds.
void DrawHelpRows();
