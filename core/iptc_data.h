// SPDX-License-Identifier: MIT
// CIptcData: the IPTC caption data of one JPEG image - a value for each row
// of the field table, a text or a list - and the operations that find it in
// a file, load it and save it back.
#pragma once

#include <array>
#include <cstddef>

#include "byte_string.h"
#include "file_stamp.h"
#include "image_view.h"
#include "iptc_fields.h"
#include "iptc_status.h"
#include "loaded_photo.h"
#include "string_list.h"
#include "types.h"

// What the dataset walk found at a position (DatasetWalk, jpeg_format.h).
enum class DatasetKind {
    None,        // no 0x1C tag: the walk ends here
    Record2,     // a dataset of record 2: number and value are set
    OtherRecord, // 0x1C with another record number: stepped over
    Truncated,   // a dataset whose header or data runs past the image
};

class CIptcData {
public:
    CIptcData();
    CIptcData(const CIptcData& other);
    CIptcData(CIptcData&& other) noexcept;
    CIptcData& operator=(const CIptcData& other);
    CIptcData& operator=(CIptcData&& other) noexcept;
    virtual ~CIptcData();

    // The value of a row of the field table (iptc_fields.h): a text row's
    // text, a list row's items. A row of the other kind has none.
    CString& Text(std::size_t row) { return m_texts[row]; }
    const CString& Text(std::size_t row) const { return m_texts[row]; }
    CStringArray& Items(std::size_t row) { return m_items[row]; }
    const CStringArray& Items(std::size_t row) const { return m_items[row]; }
    // Every row alike.
    bool operator==(const CIptcData& other) const
    {
        return m_texts == other.m_texts && m_items == other.m_items;
    }
    // The row holds the same value in both records.
    bool SameRow(const CIptcData& other, std::size_t row) const
    {
        return m_texts[row] == other.m_texts[row] && m_items[row] == other.m_items[row];
    }
    // No row has a value.
    bool IsEmpty() const;

private:
    std::array<CString, kFieldCount> m_texts;
    std::array<CStringArray, kFieldCount> m_items;

public:
    // The rows of the window's first page by name, for its data exchange.
    CString& m_strByline{m_texts[KeyRow("byline")]};
    CString& m_strBylineTitle{m_texts[KeyRow("bylineTitle")]};
    CString& m_strCredits{m_texts[KeyRow("credits")]};
    CString& m_strSource{m_texts[KeyRow("source")]};
    CString& m_strCaptionWriter{m_texts[KeyRow("captionWriter")]};
    CString& m_strCaption{m_texts[KeyRow("caption")]};
    CString& m_strHeadline{m_texts[KeyRow("headline")]};
    CString& m_strSpecialInstructions{m_texts[KeyRow("specialInstructions")]};
    CString& m_strObjectName{m_texts[KeyRow("objectName")]};
    CString& m_strDateCreated{m_texts[KeyRow("dateCreated")]};
    CString& m_strCity{m_texts[KeyRow("city")]};
    CString& m_strState{m_texts[KeyRow("state")]};
    CString& m_strCountry{m_texts[KeyRow("country")]};
    CString& m_strOrigTR{m_texts[KeyRow("origTR")]};
    CString& m_strCategory{m_texts[KeyRow("category")]};
    CStringArray& m_saSupplementalCategories{m_items[KeyRow("supplementalCategories")]};
    CStringArray& m_saKeywords{m_items[KeyRow("keywords")]};
    CString& m_strCopyright{m_texts[KeyRow("copyright")]};

    // Loads the file's IPTC data into the record, reconciled with the
    // file's XMP and Exif as readers that follow the Metadata Working
    // Group's rules see them (xmp_fields.h). True when the data was read or
    // the file has none (the walk met SOS first); on false the record is
    // exactly as it was, but for a file without an IPTC block, whose record
    // takes what its XMP and Exif hold. The reason goes to *pOutcome; *pStamp
    // receives the stamp of the file read, for the save to compare with.
    BOOL LoadFromFile(CString strPath, IptcOutcome* pOutcome = nullptr, CFileStamp* pStamp = nullptr);
    // The same, leaving the photo read in keep for a save of it
    // (loaded_photo.h), whatever the walk found, unless the file could not
    // be read; its stamp is the one taken before the first byte was read.
    BOOL LoadFromFile(CString strPath, IptcOutcome* pOutcome, CLoadedPhoto& keep);

    // The load's work on an image already in memory. With a partial image
    // it may answer NeedMore (and change nothing); a complete image never.
    BOOL LoadFromImage(const ImageView& image, IptcOutcome* pOutcome = nullptr);

    // Saves the record into the file's existing IPTC block, in place. With
    // bCreateBlock, a file without a block (no Photoshop APP13 segment, no
    // IPTC resource) is given one; without it such a file is refused with
    // NoBlockToReplace. With pLoaded (the stamp of the load the record came
    // from), a file that is no longer the one loaded is refused with
    // FileChanged. With bReplaceUnreadableXmp, an XMP packet that can be
    // read neither by the toolkit nor leniently is replaced by one holding
    // the record's fields; without it such a packet is left as it was
    // (XmpLeftAlone in the outcome's notes).
    BOOL SaveToFile(CString strPath, IptcOutcome* pOutcome = nullptr, BOOL bCreateBlock = FALSE,
                    const CFileStamp* pLoaded = nullptr, BOOL bReplaceUnreadableXmp = FALSE);
    // The same with the photo the load left in loaded, whose stamp counts as
    // pLoaded: while the path names it unchanged, it is not read again. A
    // save that went as far as the file uses it up; one refused with
    // NoBlockToReplace leaves it for a second try.
    BOOL SaveToFile(CString strPath, IptcOutcome* pOutcome, BOOL bCreateBlock, CLoadedPhoto& loaded);

    // Stores one record-2 value by its dataset number; other numbers are
    // ignored.
    void StoreDataset(BYTE nDataset, const CString& strValue);
};

// The markers and ids the walks look for, as two bytes in file order.
inline constexpr BYTE kMarkerApp13[2] = {0xFF, 0xED};
inline constexpr BYTE kMarkerSos[2] = {0xFF, 0xDA};
inline constexpr BYTE kResourceIptc[2] = {0x04, 0x04};
inline constexpr char kPhotoshopSignature[] = "Photoshop 3.0"; // and its zero byte: 14 bytes
inline constexpr std::size_t kPhotoshopSignatureSize = 14;
