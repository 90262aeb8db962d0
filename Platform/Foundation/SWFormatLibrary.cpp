// fmt's formatting, compiled into the program instead of taken from its
// shared library: every start formats text, and mapping that library cost
// each start more than the few functions it is used for. The headers declare
// these and leave them to the library; fmt's format-inl.h defines them
// (without FMT_HEADER_ONLY its functions are ordinary, not inline), and the
// templates the headers name as instantiated elsewhere are instantiated
// here, for char: nothing formats wide strings.
#include <fmt/format-inl.h>

FMT_BEGIN_NAMESPACE
namespace detail {

template auto dragonbox::to_decimal(float x) noexcept -> dragonbox::decimal_fp<float>;
template auto dragonbox::to_decimal(double x) noexcept -> dragonbox::decimal_fp<double>;

template locale_ref::locale_ref(const std::locale& loc);
template auto locale_ref::get<std::locale>() const -> std::locale;

template auto thousands_sep_impl(locale_ref) -> thousands_sep_result<char>;
template auto decimal_point_impl(locale_ref) -> char;

template void buffer<char>::append(const char*, const char*);
template void vformat_to(buffer<char>&, string_view, basic_format_args<FMT_BUFFER_CONTEXT(char)>, locale_ref);

}  // namespace detail
FMT_END_NAMESPACE
