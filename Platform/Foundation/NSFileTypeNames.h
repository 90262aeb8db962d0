#pragma once
// The file manager's type values as the platform names them in attribute
// dictionaries. Stored settings keep these exact texts, so they never change.

inline constexpr const char* NSFileTypeDirectory = "NSFileTypeDirectory";
inline constexpr const char* NSFileTypeRegular = "NSFileTypeRegular";
