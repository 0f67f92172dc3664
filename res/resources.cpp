// SPDX-License-Identifier: MIT
// The program's resources, found by id.
#include "resources.h"
#include "resource.h"

// Each lookup knows a single id and returns a pointer to constant data the caller must not free,
// or null for other ids.
extern const DialogTemplate kMainDialog;
extern const unsigned char kMainIcon[];
extern const std::size_t kMainIconSize;

const DialogTemplate* FindDialogResource(UINT id)
{
    return id == IDD_MAIN ? &kMainDialog : nullptr;
}

const IconGroupResource* FindIconResource(UINT id)
{
    // Static, so the returned pointer stays valid after the call.
    static const IconGroupResource mainIcon = {kMainIcon, kMainIconSize};
    return id == IDI_MAIN ? &mainIcon : nullptr;
}
