// SPDX-License-Identifier: MIT
// IPTC's vocabulary of digital source types: how an image was made. XMP
// holds the code's full URI; people read the code's name.
#pragma once

#include <array>
#include <string>
#include <string_view>

inline constexpr std::string_view kDigitalSourceTypeUri = "http://cv.iptc.org/newscodes/digitalsourcetype/";

struct DigitalSourceType {
    std::string_view code; // the last part of the URI
    std::string_view name; // the vocabulary's name in English
};

// The current codes first, in the vocabulary's order, then those it has
// retired, which photos made a few years ago still carry.
inline constexpr std::array<DigitalSourceType, 20> kDigitalSourceTypes = {{
    {"digitalCapture", "Original digital capture sampled from real life"},
    {"computationalCapture", "Computational capture"},
    {"negativeFilm", "Digitised from a negative on film"},
    {"positiveFilm", "Digitised from a positive on film"},
    {"print", "Digitised from a print on non-transparent medium"},
    {"humanEdits", "Human-edited media"},
    {"compositeCapture", "Composite of captured elements"},
    {"algorithmicallyEnhanced", "Algorithmically-enhanced media"},
    {"digitalCreation", "Digital creation"},
    {"dataDrivenMedia", "Data-driven media"},
    {"trainedAlgorithmicMedia", "Trained algorithmic media"},
    {"compositeWithTrainedAlgorithmicMedia", "Composite with trained algorithmic media"},
    {"algorithmicMedia", "Pure algorithmic media"},
    {"screenCapture", "Screen capture"},
    {"virtualRecording", "Virtual recording"},
    {"composite", "Composite"},
    {"compositeSynthetic", "Composite including synthetic elements"},
    {"minorHumanEdits", "Original media with minor human edits"},
    {"digitalArt", "Digital art"},
    {"softwareImage", "Created by software"},
}};

// The vocabulary's entry for a code or its URI; null for any other text.
// Only the vocabulary's own spelling counts: a reader compares URIs exactly.
inline const DigitalSourceType* FindDigitalSourceType(std::string_view codeOrUri)
{
    std::string_view code = codeOrUri;
    if (code.substr(0, kDigitalSourceTypeUri.size()) == kDigitalSourceTypeUri)
        code.remove_prefix(kDigitalSourceTypeUri.size());
    else if (code.find('/') != std::string_view::npos)
        return nullptr;
    for (const DigitalSourceType& t : kDigitalSourceTypes)
        if (t.code == code)
            return &t;
    return nullptr;
}

// The codes, comma-separated, for the message that refuses another value.
inline std::string DigitalSourceTypeCodes()
{
    std::string out;
    for (const DigitalSourceType& t : kDigitalSourceTypes)
        out += (out.empty() ? "" : ", ") + std::string(t.code);
    return out;
}
