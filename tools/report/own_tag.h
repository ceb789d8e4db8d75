// Tags the registry lacks, as the report names them: a site's own tags (en_IN, fil_PH), the
// candidates it may try (es_419), and the first choices of visitors that ask for them.
#ifndef QUORVEL_TOOLS_OWN_TAG_H
#define QUORVEL_TOOLS_OWN_TAG_H

#include <string>
#include <string_view>

namespace quorvel_tool {

// Tags longer than this are never read as a language and region: no such tag needs more, and a
// visitor's 200-byte range is not worth folding.
constexpr std::size_t kMaxOwnTagBytes = 32;

// Returns the report's form of a language tag: its language code (2 or 3 letters) in lower case,
// then "_" and its region (2 letters in upper case, or 3 digits), with a script subtag between
// them dropped, as a site's own tags are matched: "es-419" is es_419, "sr-Latn-RS" sr_RS,
// "FIL_ph" fil_PH. Without `regionRequired`, a language alone ("fil") is a form too. With
// `extensionsAllowed`, a singleton subtag and what follows it (es-419-u-nu-latn) are cut off, as
// in a request. Returns an empty string for anything else: "x-klingon", "und", variants, tags
// longer than kMaxOwnTagBytes.
std::string languageRegionForm(std::string_view tag, bool regionRequired, bool extensionsAllowed);

// Returns the language code of a tag: what comes before its first "-" or "_", in lower case.
std::string languageCodeOf(std::string_view tag);

// Whether two spellings of a tag are one tag after folding case and "-" to "_".
bool sameFoldedTag(std::string_view a, std::string_view b);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_OWN_TAG_H
