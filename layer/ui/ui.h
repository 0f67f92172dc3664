// SPDX-License-Identifier: MIT
// The dialog layer: application, windows, dialogs, list boxes, painting.
#pragma once

#include "commands.h"
#include "dialog.h"
#include "filmstrip.h"
#include "folder.h"
#include "form.h"
#include "input_box.h"
#include "message_map.h"
#include "preview.h"
#include "question.h"
#include "resources.h"
#include "ui_types.h"
#include "win_app.h"
#include "wnd.h"
