# SPDX-License-Identifier: MIT
import enum
import os
from typing import Iterable, Mapping, NamedTuple, NotRequired, Sequence, TypedDict, Union

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]

class Status(enum.Enum):
    NotRun: int
    Loaded: int
    NoIptcData: int
    CannotOpen: int
    NotRegularFile: int
    FileTooLarge: int
    ShortRead: int
    NotJpeg: int
    MalformedSegment: int
    NotPhotoshop: int
    NoIptcResource: int
    OutOfMemory: int
    NeedMore: int
    Saved: int
    SavedInPlace: int
    SavedNotDurable: int
    NoBlockToReplace: int
    ReadOnly: int
    BlockOverruns: int
    ResourceOverruns: int
    DatasetOverruns: int
    ResourceTooLarge: int
    ValueTooLong: int
    BlockTooLarge: int
    FileChanged: int
    FileBusy: int
    ReadFailed: int
    XmpTooLarge: int
    XmpNotWritten: int
    XmpNotEditable: int
    ExifTooLarge: int
    XmpLeftAlone: int
    ExifLeftAlone: int
    WriteFailed: int
    BlockCutShort: int
    OffsetsNotAdjusted: int
    InvalidEdit: int
    XmpFieldNotWritten: int
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

# Every field by its key in norvane-iptc show --json (field_keys() gives
# them): a text field's value is str, a list's list[str].
class Fields(TypedDict, total=False):
    byline: str
    bylineTitle: str
    credits: str
    source: str
    captionWriter: str
    caption: str
    headline: str
    specialInstructions: str
    objectName: str
    dateCreated: str
    city: str
    state: str
    country: str
    origTR: str
    category: str
    copyright: str
    supplementalCategories: list[str]
    keywords: list[str]
    subLocation: str
    countryCode: str
    intellectualGenre: str
    subjectCodes: list[str]
    sceneCodes: list[str]
    altText: str
    extendedDescription: str
    creatorEmail: str
    creatorUrl: str
    creatorPhone: str
    usageTerms: str
    webStatement: str
    licensorUrl: str
    event: str
    personsShown: list[str]
    digitalSourceType: str
    aiSystemUsed: str
    aiSystemVersionUsed: str
    aiPromptInformation: str
    aiPromptWriterName: str
    dataMining: str
    otherConstraints: str
    modelReleaseStatus: str
    modelReleaseIds: list[str]
    minorModelAgeDisclosure: str
    propertyReleaseStatus: str
    propertyReleaseIds: list[str]
    digitalImageGuid: str
    imageSupplierImageId: str
    eventIds: list[str]
    maxAvailWidth: str
    maxAvailHeight: str
    rating: str

# What read gives: show --json's object.
class Photo(Fields):
    file: str | bytes
    ok: bool
    iptc: bool  # whether the photo has an IPTC block (its fields may come from XMP and Exif)
    xmp: NotRequired[Fields]  # what a readable XMP packet holds
    warnings: NotRequired[list[str]]  # what show warns of, where it warns

class Written(TypedDict):
    file: str | bytes
    changed: bool
    saved: bool
    warnings: list[str]

class ListEdit(NamedTuple):
    kind: str
    item: str = ...

def add(item: str) -> ListEdit: ...
def remove(item: str) -> ListEdit: ...
def clear() -> ListEdit: ...

# A value to write: text, a whole list, list edits, or None to leave it.
_Value = Union[str, Sequence[str], ListEdit, Sequence[ListEdit], None]

class Error(OSError):
    status: Status
    path: str | bytes
    message: str
    def __init__(self, status: Status | int, path: str | bytes, message: str, errno: int | None = ...) -> None: ...

__version__: str

def read(path: _Path) -> Photo: ...
def read_many(paths: Iterable[_Path]) -> list[Photo | Error]: ...
def write(
    path: _Path, fields: Mapping[str, _Value], *, create: bool = ..., dry_run: bool = ..., preserve_time: bool = ...
) -> Written: ...
def write_many(
    items: Iterable[tuple[_Path, Mapping[str, _Value]]] | Mapping[_Path, Mapping[str, _Value]],
    *,
    create: bool = ...,
    dry_run: bool = ...,
    preserve_time: bool = ...,
) -> list[Written | Error]: ...
def catalogue(
    paths: Iterable[_Path], *, names: Sequence[_Path] | None = ..., form: str = ..., threads: int = ...
) -> tuple[str, list[Error]]: ...
def csv_header() -> str: ...
def field_key(name: str) -> str | None: ...
def field_keys() -> list[tuple[str, bool]]: ...
def status_message(status: Status | int) -> str: ...
