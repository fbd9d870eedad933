#include "core/ini_document.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/engine_lifetime.h"
#include "core/file_system_commands.h"
#include "core/pakette_archive.h"
#include "tests/support/byte_order_mark_cases.h"
#include "tests/support/pakette_builder.h"
#include "core/replacing_file.h"
#include "tests/support/new_files.h"
#include "tests/support/scratch_folder.h"
#include "tests/core/deep_folder.h"
#include "tests/core/ini_walk_model.h"

namespace {

using IniDocumentTest = ScratchFolder;

struct Lookup {
  const char* section;
  const char* key;
  const char* value;
};

void ExpectValues(const IniDocument& ini, std::initializer_list<Lookup> lookups) {
  for (const Lookup& l : lookups) {
    EXPECT_STREQ(ini.GetValue(l.section, l.key).GetText(), l.value) << l.section << "/" << l.key;
  }
}

TEST_F(IniDocumentTest, ParsesSectionsEntriesAndComments) {
  WriteFile("a.ini",
            "loose=1\r\n"
            "[Video]\r\n"
            "width = 640\r\n"
            "; comment=no\r\n"
            "  depth=32 bits  \t\r\n"
            "key value\r\n"
            "empty=\r\n"
            "=x\r\n"
            "[ Audio ]\r\n"
            "rate\t=\t44100\r\n"
            "[Net Settings]\r\n"
            "port=26000\n"
            "[]\n"
            "host=here");
  IniDocument ini;
  ini.Load("a.ini");
  EXPECT_STREQ(ini.name.GetText(), "a.ini");
  ExpectValues(ini, {{"", "loose", "1"},
                     {"video", "WIDTH", "640"},
                     {"Video", "depth", "32 bits  "},
                     {"Video", "; comment", "NO_DATA"},
                     {"Video", "key", "NO_DATA"},
                     {"Video", "empty", "NO_DATA"},
                     {"Video", "", "x"},
                     {"Audio", "rate", "44100"},
                     {"Net", "port", "26000"},
                     {"Net Settings", "port", "NO_DATA"},
                     // "[]" keeps the name: a second section Net, never searched.
                     {"Net", "host", "NO_DATA"},
                     {"Missing", "x", "NO_DATA"}});
  ASSERT_EQ(ini.sections.count, 5);
  EXPECT_STREQ(ini.sections[4]->name.GetText(), "Net");
}

TEST_F(IniDocumentTest, Utf8ValuesSurviveLoadAndSave) {
  WriteFile("names.ini", "[P]\r\ncity=K\xC3\xB6ln\r\ndrink=caf\xC3\xA9\t\r\n");
  INISELECT("names.ini");
  EXPECT_STREQ(INIVALUE("P", "city").GetText(), "K\xC3\xB6ln");
  EXPECT_STREQ(INIVALUE("P", "drink").GetText(), "caf\xC3\xA9");
  INIWRITE("P", "x", "1");
  INISELECT("names.ini");  // saved and read again
  EXPECT_EQ(ReadFile("names.ini"), "[P]\r\ncity=K\xC3\xB6ln\r\ndrink=caf\xC3\xA9\r\nx=1\r\n");
}

// A byte order mark at the start of the file is passed over when read (the
// first header is a header) and kept when the document is written back.
TEST_F(IniDocumentTest, AByteOrderMarkIsPassedOverAndKeptThroughASave) {
  for (const MarkedIniFile& c : kMarkedIniFiles) {
    WriteFile("marked.ini", c.file);
    INISELECT("marked.ini");
    EXPECT_STREQ(INIVALUE(c.section, "Name").GetText(), c.value) << c.what;
    INIWRITE(c.section, "Other", "1");
    INISELECT("");
    EXPECT_EQ(ReadFile("marked.ini"), c.writtenBack) << c.what;
  }
}

TEST_F(IniDocumentTest, SectionsWithoutEntriesAreNotKept) {
  WriteFile("b.ini", "[A]\r\n[B]\r\nk=1\r\n[C]\r\n");
  IniDocument ini;
  ini.Load("b.ini");
  ASSERT_EQ(ini.sections.count, 1);
  EXPECT_STREQ(ini.sections[0]->name.GetText(), "B");
}

TEST_F(IniDocumentTest, WritesSetAddAndRemove) {
  INISELECT("c.ini");  // missing: an empty document named by the file
  INIWRITE("A", "k", "1");
  INIWRITE("A", "j", "2");
  INIWRITE("B", "x", "y");
  INIWRITE("a", "K", "3");
  EXPECT_STREQ(INIVALUE("A", "k").GetText(), "3");
  INIWRITE("A", "k", "");  // removes k; the last entry moves into its place
  EXPECT_STREQ(INIVALUE("A", "k").GetText(), "NO_DATA");
  INIWRITE("A", "new", "");  // added with an empty value
  INIWRITE("Z", "", "");     // no such section: nothing happens
  INISELECT("d.ini");
  EXPECT_EQ(ReadFile("c.ini"), "[A]\r\nj=2\r\nnew=\r\n[B]\r\nx=y\r\n");

  INISELECT("c.ini");
  EXPECT_STREQ(INIVALUE("a", "NEW").GetText(), "NO_DATA");  // gone at the next load
  INIWRITE("A", "", "");                                   // removes section A
  EXPECT_STREQ(INIVALUE("A", "j").GetText(), "NO_DATA");
  EXPECT_STREQ(INIVALUE("B", "x").GetText(), "y");
  currentIni.Save();
  EXPECT_EQ(ReadFile("c.ini"), "[B]\r\nx=y\r\n");
  EXPECT_EQ(currentIni.dirty, 1);
}

// A document that began with no file makes it at its first save; from then
// on the file is the document's own, and every later save keeps the
// changes made since.
TEST_F(IniDocumentTest, ANewDocumentSavedTwiceKeepsTheSecondChange) {
  INISELECT("new.ini");
  INIWRITE("a", "k", "first");
  currentIni.Save();
  EXPECT_EQ(ReadFile("new.ini"), "[a]\r\nk=first\r\n");
  INIWRITE("a", "k", "second");
  currentIni.Save();
  EXPECT_EQ(ReadFile("new.ini"), "[a]\r\nk=second\r\n");
}

TEST_F(IniDocumentTest, ChangesBeforeTheFirstSelectAreNeverWritten) {
  INIWRITE("A", "k", "v");
  currentIni.Save();
  INISELECT("e.ini");
  EXPECT_FALSE(Exists("e.ini"));
  EXPECT_FALSE(Exists(""));
}

TEST_F(IniDocumentTest, LongLinesAreCutAndTheRestReadAsALine) {
  const std::string value(1500, 'v');
  WriteFile("long.ini", "[S]\r\nkey=" + value + "\r\nafter=1\r\n");
  IniDocument ini;
  ini.Load("long.ini");
  EXPECT_EQ(std::string(ini.GetValue("S", "key").GetText()), value.substr(0, 1023 - 4));
  EXPECT_STREQ(ini.GetValue("S", "after").GetText(), "1");
}

TEST_F(IniDocumentTest, FailedSaveKeepsTheOldFile) {
  WriteFile("keep.ini", "[A]\r\nk=old\r\n");
  INISELECT("keep.ini");
  INIWRITE("A", "k", "new");
  {
    const NoNewFiles none;
    currentIni.Save();
  }
  EXPECT_EQ(ReadFile("keep.ini"), "[A]\r\nk=old\r\n");
  currentIni.Save();
  EXPECT_EQ(ReadFile("keep.ini"), "[A]\r\nk=new\r\n");
}

// A document is written back to the file it was read from, whatever folder
// is current at the next selection or at the end.
TEST_F(IniDocumentTest, WritesBackToTheFileItWasReadFromAfterAChangeOfFolder) {
  std::filesystem::create_directories("game/data");
  const std::string old = "[video]\r\nwidth=320\r\n";
  const std::string changed = "[video]\r\nwidth=640\r\n";
  for (const bool atTheEnd : {false, true}) {
    WriteFile(WorkFolder() + "game/Config.INI", old);
    std::filesystem::current_path(WorkFolder() + "game");
    INISELECT("Config.INI");
    ASSERT_EQ(CHANGEDIR("data"), 1);
    INIWRITE("video", "width", "640");
    if (atTheEnd) {
      EXPECT_PROGRAM_ENDS_WITH(ENDPROGRAM(), "0");
    } else {
      INISELECT("other.ini");
    }
    EXPECT_EQ(ReadFile(WorkFolder() + "game/Config.INI"), changed) << atTheEnd;
    EXPECT_FALSE(Exists(WorkFolder() + "game/data/Config.INI")) << atTheEnd;
    EXPECT_EQ(NewFilesIn(WorkFolder() + "game/data"), std::vector<std::string>{});
    EngineUnitInit::SetUp();
  }
  // Read and written in the same folder: the name as it stands.
  std::filesystem::current_path(WorkFolder() + "game/data");
  WriteFile("Config.INI", old);
  INISELECT("Config.INI");
  INIWRITE("video", "width", "640");
  INISELECT("other.ini");
  EXPECT_EQ(ReadFile("Config.INI"), changed);
}

// A document read in a folder too deep to tell cannot be put back there
// after a change of folder: its write-back is refused, and the file of
// that name in the folder now current is no one's to replace.
TEST_F(IniDocumentTest, AWriteBackWhoseFolderCannotBeToldIsRefused) {
  for (const bool atTheEnd : {false, true}) {
    DeepFolder deep(DeepFolder::kUntold);
    ASSERT_EQ(DeepFolder::Here(), "");
    WriteFile("../Config.INI", "[L]\r\nLevel=parent folder\r\n");
    WriteFile("Config.INI", "[L]\r\nLevel=deep folder\r\n");
    INISELECT("Config.INI");
    EXPECT_STREQ(INIVALUE("L", "Level").GetText(), "deep folder");
    INIWRITE("L", "Level", "changed");
    ASSERT_EQ(CHANGEDIR(".."), 1);
    if (atTheEnd) {
      EXPECT_PROGRAM_ENDS_WITH(ENDPROGRAM(), "0");
    } else {
      INISELECT("");
    }
    EXPECT_EQ(ReadFile("Config.INI"), "[L]\r\nLevel=parent folder\r\n") << atTheEnd;
    EXPECT_EQ(NewFilesBeside("Config.INI"), std::vector<std::string>{}) << atTheEnd;
    ASSERT_EQ(chdir(deep.Last().c_str()), 0);
    EXPECT_EQ(ReadFile("Config.INI"), "[L]\r\nLevel=deep folder\r\n") << atTheEnd;
    EngineUnitInit::SetUp();
  }
}

// A name whose whole path, from the current folder, is longer than the
// system takes could not be found again after a change of folder: it is
// refused where it is opened, as a file that cannot be read, and its
// write-back is refused.
TEST_F(IniDocumentTest, ANameWhoseWholePathIsTooLongIsRefused) {
  DeepFolder deep(4060);
  ASSERT_EQ(DeepFolder::Here().size(), 4060u);
  const std::string name = std::string(96, 'N') + ".ini";
  WriteFile(name, "[A]\r\nk=user\r\n");
  INISELECT(name.c_str());
  EXPECT_STREQ(INIVALUE("A", "k").GetText(), "NO_DATA");
  INIWRITE("A", "k", "changed");
  ASSERT_EQ(CHANGEDIR(".."), 1);
  INISELECT("");
  EXPECT_FALSE(Exists(name));
  ASSERT_EQ(chdir(deep.Last().c_str()), 0);
  EXPECT_EQ(ReadFile(name), "[A]\r\nk=user\r\n");
  EXPECT_EQ(NewFilesBeside(name), std::vector<std::string>{});
}

// Look-ups and edits answer as a walk from the start of the lists would:
// the first of twin keys and of twin sections, names in any letter case,
// and the twin that comes first once a removal moved the last entry or
// section into the freed place. Each step is held to the walk and to the
// lists' order, which the write-back keeps.
TEST_F(IniDocumentTest, TwinsCaseAndRemovalsAnswerAsAWalkFromTheStart) {
  WriteFile("twins.ini",
            "[A]\r\nk=1\r\nK=2\r\nj=3\r\nk=4\r\n"
            "[B]\r\nx=1\r\ny=2\r\nX=3\r\n"
            "[C]\r\na=1\r\nb=2\r\nc=3\r\nB=4\r\n"
            "[s]\r\nv=first\r\n[T]\r\nv=t\r\n[S]\r\nv=second\r\n[]\r\nv=third\r\n");
  IniDocument ini;
  ini.Load("twins.ini");
  IniWalkModel walk = IniWalkModel::Of(ini);
  ExpectValues(ini, {{"a", "K", "1"}, {"b", "X", "1"}, {"C", "B", "2"}, {"S", "V", "first"}});
  struct Step {
    Lookup write;  // section, key, value
    Lookup then;   // section, key and the answer after the write
  };
  const Step steps[] = {
      {{"A", "k", ""}, {"A", "k", "4"}},  // the last k moves to the front
      {{"A", "K", ""}, {"a", "k", "2"}},  // j moves in front of K
      {{"A", "k", ""}, {"A", "k", "NO_DATA"}},
      {{"A", "k", "5"}, {"A", "K", "5"}},  // added again, at the end
      {{"B", "x", ""}, {"b", "x", "3"}},
      {{"C", "a", ""}, {"C", "b", "4"}},  // the last, B=4, now before b=2
      {{"C", "B", ""}, {"C", "b", "2"}},
      {{"s", "", ""}, {"S", "v", "third"}},  // the last section moves to the front
      {{"S", "", ""}, {"s", "v", "second"}},
      {{"S", "v", ""}, {"S", "v", "NO_DATA"}},  // the section stays, empty
      {{"S", "", ""}, {"T", "v", "t"}},
      {{"new", "k", ""}, {"NEW", "K", ""}},  // a new key keeps its empty value
  };
  const std::vector<std::string> others = {"a", "b", "K", "v", "s", "new", "missing", ""};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string("write [") + step.write.section + "] " + step.write.key + "=" + step.write.value);
    ini.Write(step.write.section, step.write.key, step.write.value);
    walk.Write(step.write.section, step.write.key, step.write.value);
    ExpectValues(ini, {step.then});
    EXPECT_EQ(walk.FirstDifference(ini, others), "");
    EXPECT_TRUE(walk.Matches(ini));
  }
  ini.Save();
  EXPECT_EQ(ReadFile("twins.ini"),
            "[A]\r\nj=3\r\nk=5\r\n[B]\r\nX=3\r\ny=2\r\n[C]\r\nc=3\r\nb=2\r\n[T]\r\nv=t\r\n[new]\r\nk=\r\n");
}

// Many edits in a row over a few names in either letter case, on files
// full of twin sections and keys, so that twins, removals and additions
// meet again and again: every look-up and the lists' order stay what the
// walk from the start gives.
TEST_F(IniDocumentTest, ManyEditsAnswerAsAWalkFromTheStart) {
  const std::vector<std::string> sections = {"s", "S", "t", "T", "u"};
  const std::vector<std::string> keys = {"a", "A", "b", "B", "ab", "aB", "c"};
  const std::vector<std::string> values = {"", "1", "2"};
  std::mt19937 random(52);
  for (int32_t file = 0; file < 4; ++file) {
    std::string text;
    for (int32_t line = 0; line < 60; ++line) {
      text += random() % 6 == 0 ? "[" + sections[random() % sections.size()] + "]\r\n"
                                : keys[random() % keys.size()] + "=" + std::to_string(line) + "\r\n";
    }
    WriteFile("many.ini", text);
    IniDocument ini;
    ini.Load("many.ini");
    IniWalkModel walk = IniWalkModel::Of(ini);
    for (int32_t step = 0; step < 250; ++step) {
      const std::string& section = sections[random() % sections.size()];
      const std::string key = random() % 25 == 0 ? "" : keys[random() % keys.size()];
      const std::string& value = values[random() % values.size()];
      ini.Write(section.c_str(), key.c_str(), value.c_str());
      walk.Write(section, key, value);
      ASSERT_EQ(walk.FirstDifference(ini, keys), "") << "file " << file << ", step " << step;
      ASSERT_TRUE(walk.Matches(ini)) << "file " << file << ", step " << step;
    }
  }
}

// A look-up looks at a few names whatever the document's size: a key
// among 16,000 as among 2,000, a section among thousands, a name that is
// missing, and the look-ups of writes.
TEST_F(IniDocumentTest, ALookUpLooksAtAFewNamesWhateverTheDocumentsSize) {
  for (const int32_t keys : {2000, 16000}) {
    SCOPED_TRACE(keys);
    std::string text = "[Big]\r\n";
    for (int32_t i = 0; i < keys; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    for (int32_t i = 0; i < keys / 8; ++i) {
      text += "[s" + std::to_string(i) + "]\r\nx=" + std::to_string(i) + "\r\n";
    }
    WriteFile("big.ini", text);
    IniDocument ini;
    ini.Load("big.ini");
    ASSERT_EQ(ini.sections.count, 1 + keys / 8);
    int64_t lookUps = 0;
    ini.namesVisited = 0;
    for (int32_t i = 0; i < keys; ++i, lookUps += 2) {
      const std::string n = std::to_string(i);
      ASSERT_EQ(n, ini.GetValue("BIG", ("K" + n).c_str()).GetText());
      ASSERT_STREQ(ini.GetValue("Big", ("missing" + n).c_str()).GetText(), "NO_DATA");
    }
    for (int32_t i = 0; i < keys / 8; ++i, lookUps += 2) {
      const std::string n = std::to_string(i);
      ASSERT_EQ(n, ini.GetValue(("s" + n).c_str(), "x").GetText());
      ASSERT_STREQ(ini.GetValue(("t" + n).c_str(), "x").GetText(), "NO_DATA");
    }
    for (int32_t i = 0; i < keys; ++i, lookUps += 2) {
      const std::string n = std::to_string(i);
      ini.Write("Big", ("k" + n).c_str(), "changed");
      ini.Write("Big", ("new" + n).c_str(), "added");
    }
    const double perLookUp = static_cast<double>(ini.namesVisited) / static_cast<double>(lookUps);
    EXPECT_LE(perLookUp, 6.0) << ini.namesVisited << " names looked at by " << lookUps << " look-ups";
  }
}

TEST_F(IniDocumentTest, ArchiveDocumentsAreNamedByTheirExtractedFile) {
  WriteFile("media.pkx", PaketteBuilder().AddFile("game.ini", "[G]\r\nlevel=3\r\n").Build());
  PaketteArchive media;
  std::snprintf(media.archivePath, sizeof media.archivePath, "media.pkx");
  engineSettings.mediaArchive = &media;
  INISELECT("cfg/game.ini");
  EXPECT_STREQ(INIVALUE("g", "LEVEL").GetText(), "3");
  EXPECT_STREQ(currentIni.name.GetText(), media.lastTempFile);
  EXPECT_NE(std::string(currentIni.name.GetText()).find("/pkt"), std::string::npos);
}

}  // namespace
