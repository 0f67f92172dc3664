// SPDX-License-Identifier: MIT
#include "message_map.h"

// Holds the root message map and the search that starts at an object's most derived map and
// follows the links down to this root. The root's table has only its end mark, and its null link
// ends the walk.
const MessageMap* CCmdTarget::GetThisMessageMap()
{
    static const MessageMapEntry entries[] = {{0, 0, 0, 0, MsgSig::End, {nullptr}}};
    static const MessageMap map = {nullptr, &entries[0]};
    return &map;
}

const MessageMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const MessageMapEntry* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const
{
    for (const MessageMap* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const MessageMapEntry* e = map->lpEntries; e->nSig != MsgSig::End; ++e) {
            if (e->nMessage != nMessage)
                continue;
            // Code and id range count for WM_COMMAND alone; both ends of the range belong to it.
            if (nMessage != WM_COMMAND || (e->nCode == nCode && e->nID <= nID && nID <= e->nLastID))
                return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, UINT nCode)
{
    // The handler is called through pfn without a look at nSig, so WM_COMMAND entries must have
    // the v_v form.
    const MessageMapEntry* e = FindMessageEntry(WM_COMMAND, nCode, nID);
    if (e == nullptr)
        return FALSE;
    (this->*e->handler.pfn)();
    return TRUE;
}
