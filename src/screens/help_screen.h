// The help page.
#pragma once

void HelpFrame();
