// SPDX-License-Identifier: MIT
// CIptcData: the IPTC caption data of one JPEG image - sixteen text fields
// and two lists, each bound to one IIM record-2 dataset - and the
// operations that find it in a file, load it and save it back.
#pragma once

#include <array>
#include <cstddef>

#include "byte_string.h"
#include "file_stamp.h"
#include "image_view.h"
#include "iptc_status.h"
#include "loaded_photo.h"
#include "string_list.h"
#include "types.h"

// The rows of kMoreFields (iptc_fields.h): the fields beyond the sixteen and
// two, most of which XMP alone holds.
inline constexpr std::size_t kMoreFieldCount = 20;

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
    virtual ~CIptcData();

    // Each member's dataset and names: the field table in iptc_fields.h.
    CString m_strByline;
    CString m_strBylineTitle;
    CString m_strCredits;
    CString m_strSource;
    CString m_strCaptionWriter;
    CString m_strCaption;
    CString m_strHeadline;
    CString m_strSpecialInstructions;
    CString m_strObjectName;
    CString m_strDateCreated;
    CString m_strCity;
    CString m_strState;
    CString m_strCountry;
    CString m_strOrigTR;
    CString m_strCategory;
    CStringArray m_saSupplementalCategories;
    CStringArray m_saKeywords;
    CString m_strCopyright;
    // By the rows of kMoreFields, as XMP holds them: a text field as one
    // item (none when empty), a list as its items.
    std::array<CStringArray, kMoreFieldCount> m_saMore;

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
