#pragma once
// IniDocument: an INI file held in memory, sections of key=value entries in
// file order. Names and keys compare with ASCII letters folded to one case;
// the first section of a name and the first entry of a key win. Look-ups go
// through an index of each table's names, so they cost the same in a
// document of any size.

#include <cstdint>

#include "core/basic_string.h"
#include "core/grow_array.h"
#include "core/ini_name_index.h"
#include "core/text_file_origin.h"

struct IniPair {
  BasicString key;
  BasicString value;
};

struct IniSection {
  BasicString name;
  GrowArray<IniPair> pairs{128, 512};
  IniNameIndex keys;  // where each key is first found in pairs
};

class IniDocument {
 public:
  // Sections are held by pointer: a section owns its entry table.
  GrowArray<IniSection*> sections{128, 512};
  IniNameIndex sectionNames;  // where each name is first found in sections
  BasicString name;  // the file written back to; empty when none
  uint8_t dirty = 0;
  // How the file was read: name is meant from the folder current then, and
  // the document is saved only in place of a file read whole or of none.
  TextFileOrigin origin;
  // Index slots the look-ups have looked at: what they cost, for the tests.
  mutable int64_t namesVisited = 0;

  IniDocument() = default;
  IniDocument(const IniDocument&) = delete;
  IniDocument& operator=(const IniDocument&) = delete;
  ~IniDocument() { Clear(); }

  // Replaces the contents with the file's (resolved through the media
  // archive); a file that cannot be read whole leaves the document empty.
  void Load(const char* fileName);
  // The same for a path that is already openable as it stands (no look-up
  // in the archive, which would delete a member extracted before).
  void LoadFromPath(const char* path);
  // Writes the document to its file when it is dirty and named: the file
  // it was read from, whatever folder is current now; refused as a write
  // that cannot open when that folder could not be told, or when the file
  // exists but was not read whole.
  void Save();
  BasicString GetValue(const char* section, const char* key) const;
  // The first section of the name; null when there is none.
  const IniSection* Section(const char* sectionName) const;
  // Sets, adds or removes an entry; an empty key removes the section.
  void Write(const char* section, const char* key, const char* value);
  // Releases every section.
  void Clear();

 private:
  IniSection* FindSection(const char* sectionName, int32_t* index) const;
  // Appends a section and indexes its name; false when memory cannot be had.
  bool AddSection(IniSection* section);
  void CommitSection(const BasicString& sectionName, GrowArray<IniPair>& pending);
  void ParseLine(const char* line, BasicString& pendingName, GrowArray<IniPair>& pending);
  // Reads the sections of the file at path; false when it cannot be opened
  // or a read failed.
  bool Read(const char* path);
};

// The current INI of the commands (owned by the command module, engine_unit).
extern IniDocument currentIni;

void INISELECT(const BasicString& fileName);
BasicString INIVALUE(const BasicString& section, const BasicString& key);
void INIWRITE(const BasicString& section, const BasicString& key, const BasicString& value);
