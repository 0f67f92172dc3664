// The dialog layer: application, windows, dialogs, list boxes, painting.
#pragma once

#include "dialog.h"
#include "message_map.h"
#include "resources.h"
#include "ui_types.h"
#include "win_app.h"
#include "wnd.h"
