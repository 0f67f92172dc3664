// SPDX-License-Identifier: MIT
// IPTC's vocabulary of digital source types by name, for the callers that
// mean that one vocabulary; the table is in vocabularies.h.
#pragma once

#include <string>
#include <string_view>

#include "vocabularies.h"

// The vocabulary's entry for a code or its URI; null for any other text.
inline const DigitalSourceType* FindDigitalSourceType(std::string_view codeOrUri)
{
    return VocabularyOf(FieldValues::DigitalSourceType)->Find(codeOrUri);
}

// The codes, comma-separated, for the message that refuses another value.
inline std::string DigitalSourceTypeCodes()
{
    return VocabularyOf(FieldValues::DigitalSourceType)->Codes();
}
