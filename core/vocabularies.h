// SPDX-License-Identifier: MIT
// The controlled vocabularies a field's value comes from: XMP holds a
// term's full URI, people read its name, and `set` takes its code, its
// short code or the URI. One lookup for every vocabulary, so a field whose
// values are a vocabulary's needs no code of its own.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "iptc_fields.h"

// A term of a vocabulary.
struct VocabularyTerm {
    std::string_view code;  // the last part of the URI
    std::string_view alias; // a short code `set` takes too; empty where the code is short
    std::string_view name;  // the vocabulary's name in English
};

// IPTC's digital source types: how an image was made.
inline constexpr std::string_view kDigitalSourceTypeUri = "http://cv.iptc.org/newscodes/digitalsourcetype/";

using DigitalSourceType = VocabularyTerm;

// The current codes first, in the vocabulary's order, then those it has
// retired, which photos made a few years ago still carry.
inline constexpr std::array<DigitalSourceType, 20> kDigitalSourceTypes = {{
    {"digitalCapture", {}, "Original digital capture sampled from real life"},
    {"computationalCapture", {}, "Computational capture"},
    {"negativeFilm", {}, "Digitised from a negative on film"},
    {"positiveFilm", {}, "Digitised from a positive on film"},
    {"print", {}, "Digitised from a print on non-transparent medium"},
    {"humanEdits", {}, "Human-edited media"},
    {"compositeCapture", {}, "Composite of captured elements"},
    {"algorithmicallyEnhanced", {}, "Algorithmically-enhanced media"},
    {"digitalCreation", {}, "Digital creation"},
    {"dataDrivenMedia", {}, "Data-driven media"},
    {"trainedAlgorithmicMedia", {}, "Trained algorithmic media"},
    {"compositeWithTrainedAlgorithmicMedia", {}, "Composite with trained algorithmic media"},
    {"algorithmicMedia", {}, "Pure algorithmic media"},
    {"screenCapture", {}, "Screen capture"},
    {"virtualRecording", {}, "Virtual recording"},
    {"composite", {}, "Composite"},
    {"compositeSynthetic", {}, "Composite including synthetic elements"},
    {"minorHumanEdits", {}, "Original media with minor human edits"},
    {"digitalArt", {}, "Digital art"},
    {"softwareImage", {}, "Created by software"},
}};

// PLUS's terms all stand under one address, each code naming its list.
inline constexpr std::string_view kPlusVocabularyUri = "http://ns.useplus.org/ldf/vocab/";

inline constexpr std::array<VocabularyTerm, 9> kDataMiningTerms = {{
    {"DMI-UNSPECIFIED", "unspecified", "Unspecified - no prohibition defined"},
    {"DMI-ALLOWED", "allowed", "Allowed"},
    {"DMI-PROHIBITED-AIMLTRAINING", "prohibited-ai", "Prohibited for AI/ML training"},
    {"DMI-PROHIBITED-GENAIMLTRAINING", "prohibited-genai", "Prohibited for Generative AI/ML training"},
    {"DMI-PROHIBITED-EXCEPTSEARCHENGINEINDEXING", "prohibited-except-search",
     "Prohibited except for search engine indexing"},
    {"DMI-PROHIBITED", "prohibited", "Prohibited"},
    {"DMI-PROHIBITED-SEECONSTRAINT", "prohibited-see-constraint", "Prohibited, see plus:OtherConstraints"},
    {"DMI-PROHIBITED-SEEEMBEDDEDRIGHTSEXPR", "prohibited-see-embedded",
     "Prohibited, see Embedded Encoded Rights Expression"},
    {"DMI-PROHIBITED-SEELINKEDRIGHTSEXPR", "prohibited-see-linked",
     "Prohibited, see Linked Encoded Rights Expression"},
}};

inline constexpr std::array<VocabularyTerm, 4> kModelReleaseTerms = {{
    {"MR-NON", "none", "None"},
    {"MR-NAP", "not-applicable", "Not Applicable"},
    {"MR-UMR", "unlimited", "Unlimited Model Releases"},
    {"MR-LMR", "limited", "Limited or Incomplete Model Releases"},
}};

inline constexpr std::array<VocabularyTerm, 4> kPropertyReleaseTerms = {{
    {"PR-NON", "none", "None"},
    {"PR-NAP", "not-applicable", "Not Applicable"},
    {"PR-UPR", "unlimited", "Unlimited Property Releases"},
    {"PR-LPR", "limited", "Limited or Incomplete Property Releases"},
}};

inline constexpr std::array<VocabularyTerm, 13> kMinorModelAgeTerms = {{
    {"AG-UNK", "unknown", "Age Unknown"},
    {"AG-U14", "14-or-under", "Age 14 or Under"},
    {"AG-A15", "15", "Age 15"},
    {"AG-A16", "16", "Age 16"},
    {"AG-A17", "17", "Age 17"},
    {"AG-A18", "18", "Age 18"},
    {"AG-A19", "19", "Age 19"},
    {"AG-A20", "20", "Age 20"},
    {"AG-A21", "21", "Age 21"},
    {"AG-A22", "22", "Age 22"},
    {"AG-A23", "23", "Age 23"},
    {"AG-A24", "24", "Age 24"},
    {"AG-A25", "25-or-over", "Age 25 or Over"},
}};

struct Vocabulary {
    std::string_view what; // "a digital source type", for the message that refuses another value
    std::string_view uri;  // what stands before each code in XMP
    std::span<const VocabularyTerm> terms;

    // A term's value as XMP holds it.
    std::string Uri(const VocabularyTerm& t) const { return std::string(uri) + std::string(t.code); }

    // The term a code, a short code, the full URI or the English name (as
    // exiftool prints it) names; null for any other text. Only the vocabulary's own spelling counts: a reader
    // compares URIs exactly.
    const VocabularyTerm* Find(std::string_view text) const
    {
        for (const VocabularyTerm& t : terms)
            if ((!t.alias.empty() && t.alias == text) || t.name == text)
                return &t;
        std::string_view code = text;
        if (code.substr(0, uri.size()) == uri)
            code.remove_prefix(uri.size());
        else if (code.find('/') != std::string_view::npos)
            return nullptr;
        for (const VocabularyTerm& t : terms)
            if (t.code == code)
                return &t;
        return nullptr;
    }

    // Whether the text is a term's URI under the vocabulary's own address
    // that this list does not have yet: the vocabularies grow, and a term
    // added since is kept as written rather than refused.
    bool IsNewerTermUri(std::string_view text) const
    {
        if (text.substr(0, uri.size()) != uri || text.size() == uri.size())
            return false;
        for (const char c : text.substr(uri.size()))
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.'))
                return false;
        return true;
    }

    // The codes `set` is told of, comma-separated: the short ones where the
    // vocabulary has them.
    std::string Codes() const
    {
        std::string out;
        for (const VocabularyTerm& t : terms)
            out += (out.empty() ? "" : ", ") +
                   (t.alias.empty() ? std::string(t.code)
                                    : std::string(t.alias) + " (" + std::string(t.code) + ")");
        return out;
    }
};

// The vocabulary of a row's values; null for a row that takes any text.
inline const Vocabulary* VocabularyOf(FieldValues values)
{
    static constexpr Vocabulary kDigitalSource{"digital source type", kDigitalSourceTypeUri,
                                               kDigitalSourceTypes};
    static constexpr Vocabulary kDataMining{"data mining term", kPlusVocabularyUri, kDataMiningTerms};
    static constexpr Vocabulary kModelRelease{"model release status", kPlusVocabularyUri, kModelReleaseTerms};
    static constexpr Vocabulary kPropertyRelease{"property release status", kPlusVocabularyUri,
                                                 kPropertyReleaseTerms};
    static constexpr Vocabulary kMinorModelAge{"minor model age", kPlusVocabularyUri, kMinorModelAgeTerms};
    switch (values) {
    case FieldValues::DigitalSourceType: return &kDigitalSource;
    case FieldValues::DataMining: return &kDataMining;
    case FieldValues::ModelRelease: return &kModelRelease;
    case FieldValues::PropertyRelease: return &kPropertyRelease;
    case FieldValues::MinorModelAge: return &kMinorModelAge;
    default: return nullptr;
    }
}
