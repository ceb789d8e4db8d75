#include "report/report_render.h"

#include <cmath>
#include <cstdio>

#include "input/tag_input.h"

namespace quorvel_tool {
namespace detail {

std::string ruleLabel(const std::string& rule) {
  if (rule == "wildcard") return "*";
  if (rule == "source") return "SOURCE";
  if (rule == "header-ignored") return "header ignored";
  return rule;
}

std::string percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", share * 100.0);
  return text;
}

double roundedShare(double share) { return std::round(share * 1e6) / 1e6; }

std::string servedLabel(const std::string& tag) { return tag.empty() ? "(none)" : shownText(tag); }

std::string servedInsteadText(const UnmetDemand& demand) {
  std::string text;
  for (const auto& served : demand.servedInstead) {
    if (!text.empty()) text += ", ";
    text += servedLabel(served.name) + " " + std::to_string(served.requests);
  }
  return text;
}

std::string shownText(const std::string& text) { return escaped(text); }

std::string shownList(const std::vector<std::string>& tags) {
  std::string text;
  for (const auto& tag : tags) text += (text.empty() ? "" : " ") + shownText(tag);
  return text;
}

}  // namespace detail

}  // namespace quorvel_tool
