// SPDX-License-Identifier: MIT
// Every change to a run of bytes as one list of edits against the
// original: at an offset of the original, so many old bytes give way to
// new ones. The list is kept in order of offset (an edit added where
// others already stand goes behind them); the new size and the walk over
// the new bytes, piece by piece, both follow from it. It serves the file
// (whose edits a save writes), the Photoshop data and the XMP and Exif
// payloads alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "heap.h"
#include "types.h"

class EditList {
public:
    struct Edit {
        std::size_t at = 0;      // in the original
        std::size_t removed = 0; // old bytes that go
        HeapBytes bytes;         // the new ones
        std::size_t size = 0;

        const BYTE* Data() const { return bytes.get(); }
        std::string_view View() const { return {reinterpret_cast<const char*>(bytes.get()), size}; }
    };

    // An edit of size new bytes, put in its place by offset; out receives
    // its buffer to fill. False when no buffer can be had (heap.h).
    bool Add(std::size_t at, std::size_t removed, std::size_t size, BYTE*& out);
    // The same with the new bytes given.
    bool Add(std::size_t at, std::size_t removed, std::string_view bytes);

    const std::vector<Edit>& Edits() const { return m_edits; }
    bool Empty() const { return m_edits.empty(); }

    // The size of an original of oldSize bytes with the edits made.
    std::size_t NewSize(std::size_t oldSize) const;
    // Whether every edit keeps to old bytes of its own inside an original
    // of oldSize bytes: one written over another would garble the result.
    bool Disjoint(std::size_t oldSize) const;

    // The new bytes from the first on, one piece at a time: old(from, to)
    // for a run [from, to) of the original, fresh(edit) for an edit's new
    // bytes. Each returns whether to go on; false when one stopped.
    template <class Old, class Fresh> bool ForEachPiece(std::size_t oldSize, Old&& old, Fresh&& fresh) const
    {
        std::size_t from = 0;
        for (const Edit& e : m_edits) {
            if (e.at > from && !old(from, e.at))
                return false;
            if (e.size && !fresh(e))
                return false;
            from = e.at + e.removed;
        }
        return oldSize <= from || old(from, oldSize);
    }

    // The new bytes of the original, written to out (NewSize bytes).
    void Apply(const BYTE* original, std::size_t oldSize, BYTE* out) const;
    std::string Apply(std::string_view original) const;

private:
    std::vector<Edit> m_edits;
};
