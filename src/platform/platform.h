// The one header through which the game reaches the desktop: every service
// the handset's system used to give the game is declared in the headers below.
#pragma once

#include "platform/plat_clock.h"
#include "platform/plat_display.h"
#include "platform/plat_files.h"
#include "platform/plat_folders.h"
#include "platform/plat_instance.h"
#include "platform/plat_process.h"
#include "platform/plat_random.h"
#include "platform/plat_report.h"
#include "platform/plat_runs.h"
#include "platform/plat_sound.h"
#include "platform/plat_window.h"
