# SPDX-License-Identifier: MIT
import enum
import os
from typing import Iterable, Mapping, Sequence, TypedDict, Union

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
# By the keys of norvane-iptc show --json (field_keys() gives them): a text
# field's value is str, a list's list[str].
Fields = dict[str, object]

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

class Written(TypedDict):
    file: str | bytes
    changed: bool
    saved: bool
    warnings: list[str]

class Error(Exception):
    status: Status
    path: str | bytes
    message: str
    def __init__(self, status: Status, path: str | bytes, message: str) -> None: ...

__version__: str

def read(path: _Path) -> dict[str, object]: ...
def read_many(paths: Iterable[_Path]) -> list[dict[str, object] | Error]: ...
def write(
    path: _Path, fields: Mapping[str, object], *, create: bool = ..., dry_run: bool = ..., preserve_time: bool = ...
) -> Written: ...
def write_many(
    items: Iterable[tuple[_Path, Mapping[str, object]]] | Mapping[_Path, Mapping[str, object]],
    *,
    create: bool = ...,
    dry_run: bool = ...,
    preserve_time: bool = ...,
) -> list[Written | Error]: ...
def field_keys() -> list[tuple[str, bool]]: ...
def status_message(status: Status) -> str: ...
