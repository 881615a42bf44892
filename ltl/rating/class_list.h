// The 18 freight classes, the classes a rate table may rate them as, and the columns of VXRLTL70
// that hold the rate-as class of each.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace ltl::rating {

inline constexpr std::array<std::string_view, 18> kFreightClasses = {
    "50",  "55",  "60",  "65",  "70",  "77.5", "85",  "92.5", "100",
    "110", "125", "150", "175", "200", "250",  "300", "400",  "500"};

// The message for a class that is none of them.
inline constexpr std::string_view kValidClassesText =
    "Valid Entries :\n50,55,60,65,70,77.5,\n85,92.5,100,110,125,\n150,175,200,250,300,\n400 and 500";

// One of the 18 classes, written as above.
bool IsTariffClass(std::string_view cls);
// One of the 18, or "Y" (yard) or "P" (pallet).
bool IsLineClass(std::string_view cls);
// The VXRLTL70 column of a class: CLASS followed by the class without its ".5" (CLASS77 for 77.5);
// nullopt for a class that is not one of the 18. Always one of the fixed column names.
std::optional<std::string_view> RateAsColumn(std::string_view cls);

}  // namespace ltl::rating
