// Type-checking stub (see README.md): the BSD locale-taking functions that
// libc++ calls on macOS, over Debian's glibc locale interface.
#pragma once

#include <ctype.h>
#include <locale.h>
#include <stddef.h>
#include <stdlib.h>

// glibc spells these as macros that look inside its own locale type.
#undef isdigit_l
#undef isxdigit_l

#define LC_C_LOCALE ((locale_t)0)

#ifdef __cplusplus
extern "C" {
#endif
int snprintf_l(char* buffer, size_t size, locale_t locale, const char* format, ...);
int asprintf_l(char** result, locale_t locale, const char* format, ...);
int sscanf_l(const char* text, locale_t locale, const char* format, ...);
#ifdef __cplusplus
}
#endif
