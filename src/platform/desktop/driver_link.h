// The desktop program's side of the seam to the SDL driver: the handler of
// the driver's events and the choices handed down to it.
#pragma once

// Sets the program's handler in the driver and hands the driver its
// choices from desktopOptions; before the driver starts.
void ConnectDesktopProgram();
