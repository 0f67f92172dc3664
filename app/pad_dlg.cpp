// SPDX-License-Identifier: MIT
#include "pad_dlg.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace {

// Shows the pad as a form, over and over, until it is closed or applied. On each round the desk's
// rows become form rows, and what the form holds afterwards goes back to the desk before the
// pressed button is acted on, so a template is saved with the latest settings. The buttons for
// files then do their work, report to the status line and lead to the next round. Answers from
// kPadRecent on are positions in the list of recent templates.
enum PadButton { kPadClose, kPadApply, kPadSave, kPadLoad, kPadCodes, kPadWords, kPadRecent = 100 };

std::vector<FormRow> FormRows(const std::vector<PadRow>& rows)
{
    // A text's separator goes between the photo's text and the pad's.
    constexpr unsigned kSeparated =
        1u << static_cast<int>(PadAction::Append) | 1u << static_cast<int>(PadAction::Prepend);
    std::vector<FormRow> form;
    // The mask holds one bit per action that takes a separator, at the action's own number. A row
    // with lines set gets 0, so no action of its offers one.
    for (const PadRow& r : rows)
        form.push_back({CString(r.label), r.checked, static_cast<int>(r.action), r.text, r.lines,
                        r.lines ? 0u : kSeparated, r.separator});
    return form;
}

// Rows and form are matched by position alone, so the form must keep the order FormRows gave it.
// rows comes in by value and supplies what the form does not change, such as the label.
std::vector<PadRow> FromForm(const std::vector<FormRow>& form, std::vector<PadRow> rows)
{
    for (std::size_t i = 0; i < rows.size() && i < form.size(); ++i) {
        rows[i].checked = form[i].checked;
        rows[i].action = static_cast<PadAction>(form[i].choice);
        rows[i].text = form[i].text;
        rows[i].separator = form[i].separator;
    }
    return rows;
}

} // namespace

CPadDlg::CPadDlg(CWnd* owner, CDesk& desk, std::function<void(const std::string&)> status,
                 std::function<void()> wordsChanged)
    : m_owner(owner), m_desk(desk), m_status(std::move(status)), m_wordsChanged(std::move(wordsChanged))
{
}

CPadDlg::Result CPadDlg::Run()
{
    for (;;) {
        // Read anew on every round, so that the form shows what the last button's work left in the
        // desk.
        const std::vector<PadRow> rows = m_desk.PadRows();
        std::vector<FormRow> form = FormRows(rows);
        // A copy taken before the form opens: the answer is looked up in the very list that was
        // shown.
        const std::vector<CString> recent = m_desk.RecentTemplates();
        const int answer = RunForm(m_owner, "Stationery pad", kPadActionNames, form,
                                   {{"Apply to selection", kPadApply},
                                    {"Save template…", kPadSave},
                                    {"Load template…", kPadLoad},
                                    {"Recent templates", -1},
                                    {"Code replacements…", kPadCodes},
                                    {"Word list for the checked fields…", kPadWords},
                                    {"Close", kPadClose}},
                                   kPadClose, "Recent templates", recent, kPadRecent);
        m_desk.TakePadRows(FromForm(form, rows));
        CString path;
        switch (answer) {
        case kPadApply: return Result::Apply;
        case kPadSave:
            if (ChooseFile(m_owner, true, "Save template", "Templates (*.json)", path))
                m_status(m_desk.SaveTemplate(path).status);
            break;
        case kPadLoad:
            if (ChooseFile(m_owner, false, "Load template", "Templates (*.json)", path))
                m_status(m_desk.LoadTemplate(path).status);
            break;
        case kPadCodes:
            path = m_desk.CodesFile();
            if (ChooseFile(m_owner, false, "Code replacements", "Code replacements (*.txt *.tsv)", path))
                m_status(m_desk.LoadCodes(path, true).status);
            break;
        case kPadWords:
            if (ChooseFile(m_owner, false, "Word list", "Word lists (*.txt)", path)) {
                // The result is held back so that the owner hears of the words first and the
                // status text is set last.
                const CDesk::Said said = m_desk.AddWordList(path);
                m_wordsChanged();
                m_status(said.status);
            }
            break;
        default:
            // With three recent templates, 102 loads the one at index 2, while 103 is out of range
            // and ends the run, as kPadClose does.
            if (answer >= kPadRecent && answer - kPadRecent < static_cast<int>(recent.size())) {
                m_status(m_desk.LoadTemplate(recent[static_cast<std::size_t>(answer - kPadRecent)]).status);
                break;
            }
            return Result::Closed;
        }
    }
}
