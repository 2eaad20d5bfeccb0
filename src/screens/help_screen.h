// The help page.
#pragma once

void HelpFrame();

// The eleven rows of the page's text, in white, over whatever the frame holds.
void DrawHelpRows();
