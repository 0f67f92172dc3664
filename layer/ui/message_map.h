// SPDX-License-Identifier: MIT
// Message maps: each class that handles messages has one static table of
// entries and a link to its base class's table. A message is looked up
// from the most derived table to the root; the first entry that matches
// handles it.
#pragma once

#include "ui_types.h"

class CCmdTarget;

// The handler forms the tables hold; each entry says which one it has.
enum class MsgSig {
    End,    // marks the end of a table
    v_v,    // void Handler()
    hc_v,   // HCURSOR Handler()
    v_drop, // void Handler(HDROP)
};

using AFX_PMSG = void (CCmdTarget::*)();

// One handler; nSig of its entry says which member holds it.
union MessageHandler {
    AFX_PMSG pfn;
    HCURSOR (CCmdTarget::*pfn_hc)();
    void (CCmdTarget::*pfn_drop)(HDROP);
};

struct MessageMapEntry {
    UINT nMessage;
    UINT nCode; // notification code, for WM_COMMAND
    UINT nID;   // first and last control or command id, for WM_COMMAND
    UINT nLastID;
    MsgSig nSig;
    MessageHandler handler;
};

struct MessageMap {
    const MessageMap* (*pfnGetBaseMap)(); // null at the root
    const MessageMapEntry* lpEntries;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Finds the handler of a command (WM_COMMAND with this id and code) in
    // this object's map and calls it; false when the map has none.
    virtual BOOL OnCmdMsg(UINT nID, UINT nCode);

    // The first entry for the message along the chain of maps, or null.
    const MessageMapEntry* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;

    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP()                                                                                \
public:                                                                                                      \
    static const MessageMap* GetThisMessageMap();                                                            \
    const MessageMap* GetMessageMap() const override;                                                        \
                                                                                                             \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const MessageMap* theClass::GetMessageMap() const                                                        \
    {                                                                                                        \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const MessageMap* theClass::GetThisMessageMap()                                                          \
    {                                                                                                        \
        using ThisClass = theClass;                                                                          \
        using TheBaseClass = baseClass;                                                                      \
        static_assert(sizeof(ThisClass) > 0);                                                                \
        static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                                                    \
    {                                                                                                        \
        0, 0, 0, 0, MsgSig::End,                                                                             \
        {                                                                                                    \
            nullptr                                                                                          \
        }                                                                                                    \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const MessageMap map = {&TheBaseClass::GetThisMessageMap, &entries[0]};                           \
    return &map;                                                                                             \
    }

#define ON_COMMAND(id, memberFxn)                                                                            \
    {WM_COMMAND, 0, (id), (id), MsgSig::v_v, {static_cast<AFX_PMSG>(memberFxn)}},

#define ON_CONTROL(code, id, memberFxn)                                                                      \
    {WM_COMMAND, (code), (id), (id), MsgSig::v_v, {static_cast<AFX_PMSG>(memberFxn)}},

// The notification from any control of the ids first to last.
#define ON_CONTROL_RANGE(code, first, last, memberFxn)                                                       \
    {WM_COMMAND, (code), (first), (last), MsgSig::v_v, {static_cast<AFX_PMSG>(memberFxn)}},

#define ON_BN_CLICKED(id, memberFxn)                                                                         \
    {WM_COMMAND, BN_CLICKED, (id), (id), MsgSig::v_v, {static_cast<AFX_PMSG>(memberFxn)}},

#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, MsgSig::v_v, {static_cast<AFX_PMSG>(&ThisClass::OnPaint)}},

#define ON_WM_QUERYDRAGICON()                                                                                \
    {WM_QUERYDRAGICON,                                                                                       \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     MsgSig::hc_v,                                                                                           \
     {.pfn_hc = static_cast<HCURSOR (CCmdTarget::*)()>(&ThisClass::OnQueryDragIcon)}},

#define ON_WM_DROPFILES()                                                                                    \
    {WM_DROPFILES,                                                                                           \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     MsgSig::v_drop,                                                                                         \
     {.pfn_drop = static_cast<void (CCmdTarget::*)(HDROP)>(&ThisClass::OnDropFiles)}},
