#pragma once
// An INI document as plain lists, looked up by walking them from the start
// and changed as INIWRITE changes a document: what the document, whose
// look-ups go through an index, must answer and hold.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/ascii_case.h"
#include "core/ini_document.h"

struct IniWalkModel {
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> pairs;
  };
  std::vector<Section> sections;

  // The document's lists as they stand.
  static IniWalkModel Of(const IniDocument& document) {
    IniWalkModel model;
    for (const IniSection* section : document.sections) {
      Section& copy = model.sections.emplace_back();
      copy.name = section->name.GetText();
      for (const IniPair& pair : section->pairs) {
        copy.pairs.emplace_back(pair.key.GetText(), pair.value.GetText());
      }
    }
    return model;
  }

  int32_t FindSection(const std::string& name) const {
    for (size_t i = 0; i < sections.size(); ++i) {
      if (EqualIgnoringAsciiCase(sections[i].name.c_str(), name.c_str())) return static_cast<int32_t>(i);
    }
    return -1;
  }

  static int32_t FindKey(const Section& section, const std::string& key) {
    for (size_t i = 0; i < section.pairs.size(); ++i) {
      if (EqualIgnoringAsciiCase(section.pairs[i].first.c_str(), key.c_str())) return static_cast<int32_t>(i);
    }
    return -1;
  }

  std::string Value(const std::string& section, const std::string& key) const {
    const int32_t s = FindSection(section);
    const int32_t k = s < 0 ? -1 : FindKey(sections[size_t(s)], key);
    return k < 0 ? "NO_DATA" : sections[size_t(s)].pairs[size_t(k)].second;
  }

  // A removal moves the last element into the freed place.
  template <typename T>
  static void RemoveByMovingLast(std::vector<T>& list, int32_t i) {
    list[size_t(i)] = std::move(list.back());
    list.pop_back();
  }

  void Write(const std::string& section, const std::string& key, const std::string& value) {
    int32_t s = FindSection(section);
    if (key.empty()) {
      if (s >= 0) RemoveByMovingLast(sections, s);
      return;
    }
    if (s < 0) {
      sections.push_back({section, {}});
      s = static_cast<int32_t>(sections.size() - 1);
    }
    Section& found = sections[size_t(s)];
    const int32_t k = FindKey(found, key);
    if (k < 0) {
      found.pairs.emplace_back(key, value);
    } else if (!value.empty()) {
      found.pairs[size_t(k)].second = value;
    } else {
      RemoveByMovingLast(found.pairs, k);
    }
  }

  // The document holds these lists in this order.
  bool Matches(const IniDocument& document) const {
    const IniWalkModel held = Of(document);
    if (held.sections.size() != sections.size()) return false;
    for (size_t i = 0; i < sections.size(); ++i) {
      const Section& a = held.sections[i];
      if (a.name != sections[i].name || a.pairs != sections[i].pairs) return false;
    }
    return true;
  }

  // Each section's keys under its name, and the names given besides (as
  // sections and as keys of every section), answer in the document as
  // here. The first look-up that answers otherwise, or "" when none does.
  std::string FirstDifference(const IniDocument& document, const std::vector<std::string>& others = {}) const {
    std::vector<std::pair<std::string, std::string>> asked;
    for (const Section& section : sections) {
      for (const auto& pair : section.pairs) asked.emplace_back(section.name, pair.first);
      for (const std::string& key : others) asked.emplace_back(section.name, key);
    }
    for (const std::string& section : others) {
      for (const std::string& key : others) asked.emplace_back(section, key);
    }
    for (const auto& [section, key] : asked) {
      if (Value(section, key) != document.GetValue(section.c_str(), key.c_str()).GetText()) {
        return "[" + section + "] " + key;
      }
    }
    return "";
  }
};
