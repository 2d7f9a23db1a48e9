/*
 * Makes the input files of the benchmarks, Delphi projects and an XML data packet, and keeps them
 * between runs in folders named after their size. A generator first looks for a stamp of the
 * current version in its folder; without one it empties the folder, writes the files and puts the
 * stamp down last, so an interrupted run is made again. The rest lists the forms of an existing
 * corpus and writes file lists. A failed write throws.
 */
#include "fixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zorv_bench {

namespace fs = std::filesystem;

namespace {

// Bumped whenever a generator changes, so older fixtures are made again.
constexpr int kGeneratorVersion = 2;

void Write(const fs::path& file, const std::string& text) { zorv_bench::WriteFixtureFile(file, text); }

// Projects and packets are checked and stamped with the same version, so raising it renews both
// kinds.
bool Complete(const fs::path& dir) { return zorv_bench::FixtureComplete(dir, kGeneratorVersion); }

void MarkComplete(const fs::path& dir) { zorv_bench::MarkFixtureComplete(dir, kGeneratorVersion); }

// The children of one form: n components of the mix, their fields in the unit.
void WriteComponents(std::ostringstream& dfm, std::ostringstream& fields, int n) {
  // Connection1 and DataSource1 are written whatever n is and count as the first two components,
  // which is why the loop starts at 2.
  dfm << "  object Connection1: TADOConnection\n    Connected = True\n    LoginPrompt = False\n"
         "    Left = 600\n    Top = 8\n  end\n";
  fields << "    Connection1: TADOConnection;\n";
  dfm << "  object DataSource1: TDataSource\n    DataSet = Query2\n    Left = 632\n    Top = 8\n  end\n";
  fields << "    DataSource1: TDataSource;\n";
  for (int i = 2; i < n; ++i) {
    // Rows repeat after 40 components, which keeps Top between 8 and 944: component 45 gets 8 + 5
    // * 24 = 128.
    const std::string id = std::to_string(i), top = std::to_string(8 + (i % 40) * 24);
    // Ten successive numbers give two labels, two edits, a button, two DBEdits, a query and two
    // panels (7 and 9, by the default case). Each case writes the object and its field under the
    // same name, since the form class must declare what the form file holds.
    switch (i % 10) {
      case 0:
      case 5:
        // A remainder of 0 or 5 comes just before an edit's 1 or 6, so Label10 points to Edit11.
        dfm << "  object Label" << id << ": TLabel\n    Left = 8\n    Top = " << top << "\n    Caption = 'Campo " << id
            << "'\n    FocusControl = Edit" << i + 1 << "\n  end\n";
        fields << "    Label" << id << ": TLabel;\n";
        break;
      case 1:
      case 6:
        dfm << "  object Edit" << id << ": TEdit\n    Left = 80\n    Top = " << top
            << "\n    Width = 121\n    TabOrder = " << i << "\n  end\n";
        fields << "    Edit" << id << ": TEdit;\n";
        break;
      case 2:
        dfm << "  object Button" << id << ": TButton\n    Left = 208\n    Top = " << top
            << "\n    Caption = 'OK'\n    TabOrder = " << i << "\n  end\n";
        fields << "    Button" << id << ": TButton;\n";
        break;
      case 3:
      case 8:
        dfm << "  object DBEdit" << id << ": TDBEdit\n    Left = 296\n    Top = " << top
            << "\n    Width = 121\n    Height = 21\n    DataField = 'CAMPO" << id
            << "'\n    DataSource = DataSource1\n    TabOrder = " << i << "\n  end\n";
        fields << "    DBEdit" << id << ": TDBEdit;\n";
        break;
      case 4:
        dfm << "  object Query" << id << ": TADOQuery\n    Connection = Connection1\n";
        // Every second query is open: Query4 and Query24 are, Query14 is not.
        if (i % 20 == 4) dfm << "    Active = True\n";
        dfm << "    SQL.Strings = (\n      'select * from TABELA" << id << "')\n    Left = 600\n    Top = " << top
            << "\n  end\n";
        fields << "    Query" << id << ": TADOQuery;\n";
        break;
      default:
        dfm << "  object Panel" << id << ": TPanel\n    Left = 432\n    Top = " << top << "\n    TabOrder = " << i
            << "\n  end\n";
        fields << "    Panel" << id << ": TPanel;\n";
    }
  }
}

// UnitN.pas and UnitN.dfm: form N with n components besides itself.
void WriteUnit(const fs::path& dir, int form, int components, TProject& project) {
  const std::string unit = "Unit" + std::to_string(form), cls = "TForm" + std::to_string(form);
  std::ostringstream dfm, fields;
  dfm << "object Form" << form << ": " << cls << "\n  Left = 0\n  Top = 0\n  Caption = 'Cadastro " << form
      << "'\n  ClientHeight = 600\n  ClientWidth = 800\n  PixelsPerInch = 96\n  TextHeight = 13\n";
  WriteComponents(dfm, fields, components);
  dfm << "end\n";
  Write(dir / (unit + ".dfm"), dfm.str());
  Write(dir / (unit + ".pas"),
        "unit " + unit +
            ";\n\ninterface\n\nuses\n  Classes, Forms, StdCtrls, ExtCtrls, DBCtrls, DB, ADODB;\n\n"
            "type\n  " +
            cls + " = class(TForm)\n" + fields.str() + "  end;\n\nvar\n  Form" + std::to_string(form) + ": " + cls +
            ";\n\nimplementation\n\n{$R *.dfm}\n\nend.\n");
  // The same order as MakeProject uses for a project found complete, so the lists are equal
  // whether the files were just made or not.
  project.Forms.push_back((dir / (unit + ".dfm")).string());
  project.AllFiles.push_back((dir / (unit + ".pas")).string());
  project.AllFiles.push_back(project.Forms.back());
}

TProject MakeProject(const fs::path& dir, int forms, int components) {
  const bool complete = Complete(dir);
  if (!complete) {
    // Clears what an interrupted run or an older generator left, so no stale unit stays among the
    // new ones.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  TProject project;
  project.Dpr = (dir / "Bench.dpr").string();
  project.AllFiles.push_back(project.Dpr);
  std::ostringstream dpr;
  dpr << "program Bench;\n\nuses\n  Forms";
  for (int f = 1; f <= forms; ++f) {
    // The names follow from the form number alone, so a complete project is described without
    // reading or writing its units.
    if (complete) {
      const std::string unit = (dir / ("Unit" + std::to_string(f))).string();
      project.Forms.push_back(unit + ".dfm");
      project.AllFiles.push_back(unit + ".pas");
      project.AllFiles.push_back(unit + ".dfm");
    } else {
      WriteUnit(dir, f, components, project);
    }
    dpr << ",\n  Unit" << f << " in 'Unit" << f << ".pas' {Form" << f << "}";
  }
  dpr << ";\n\n{$R *.res}\n\nbegin\n  Application.Initialize;\n  Application.Run;\nend.\n";
  if (!complete) {
    Write(project.Dpr, dpr.str());
    // Comes after the last file: a stamp put down earlier would vouch for a project cut short.
    MarkComplete(dir);
  }
  // Needs the files on disk, as file_size throws for a missing one; a stamped folder that lost a
  // unit fails here.
  project.Bytes = BytesOf(project.AllFiles);
  return project;
}

// Escapes for an attribute value in double quotes, where > and the apostrophe may stand as they
// are. Going character by character, it does not escape its own output again; UTF-8 bytes pass
// unchanged.
std::string Xml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

uint64_t BytesOf(const std::vector<std::string>& files) {
  uint64_t bytes = 0;
  for (const std::string& f : files) bytes += fs::file_size(f);
  return bytes;
}

// The 51 components are the two fixed ones and numbers 2 to 50. The folder name holds just the
// number of forms, so changing 51 also needs a new generator version.
TProject GeneratedProject(const std::string& dataDir, int forms) {
  return MakeProject(fs::path(dataDir) / ("project-" + std::to_string(forms)), forms, 51);
}

TProject GeneratedBigForm(const std::string& dataDir, int components) {
  return MakeProject(fs::path(dataDir) / ("form-" + std::to_string(components)), 1, components);
}

std::string GeneratedPacket(const std::string& dataDir, int rows) {
  const fs::path dir = fs::path(dataDir) / ("packet-" + std::to_string(rows));
  const fs::path file = dir / "packet.xml";
  if (Complete(dir)) return file.string();
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream out(file, std::ios::binary);
  out << "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"ID\" fieldtype=\"i4\"/>"
         "<FIELD attrname=\"NM_CLIENTE\" fieldtype=\"string\" WIDTH=\"60\"/>"
         "<FIELD attrname=\"VL_SALDO\" fieldtype=\"r8\"/>"
         "<FIELD attrname=\"VL_LIMITE\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"
         "<FIELD attrname=\"FL_ATIVO\" fieldtype=\"boolean\"/>"
         "<FIELD attrname=\"DT_NASCIMENTO\" fieldtype=\"date\"/>"
         "<FIELD attrname=\"DH_ALTERACAO\" fieldtype=\"dateTime\"/>"
         "<FIELD attrname=\"TX_OBS\" fieldtype=\"string\" WIDTH=\"200\"/>"
         "</FIELDS><PARAMS/></METADATA><ROWDATA>";
  // snprintf cuts a row that does not fit, without an error here; longer texts or more fields may
  // need a larger buffer.
  char text[512];
  for (int i = 0; i < rows; ++i) {
    // Days stop at 28, so each date exists in its month. Row 30 gets day 3, month 7 and year 1980,
    // written as 19800703.
    const int day = 1 + i % 28, month = 1 + i % 12, year = 1950 + i % 60;
    // The strings behind the c_str() calls are temporaries that last until snprintf returns. Rows
    // divisible by 3 are FALSE, and those divisible by 4 have an empty TX_OBS.
    std::snprintf(
        text, sizeof text,
        "<ROW ID=\"%d\" NM_CLIENTE=\"%s\" VL_SALDO=\"%d.%02d\" VL_LIMITE=\"%d\" FL_ATIVO=\"%s\" "
        "DT_NASCIMENTO=\"%04d%02d%02d\" DH_ALTERACAO=\"2024%02d%02dT%02d:%02d:%02d000\" TX_OBS=\"%s\"/>",
        i, Xml("Cliente n\xC3\xBAmero " + std::to_string(i) + " & filhos").c_str(), (i * 37) % 100000, i % 100,
        (i % 50) * 100, i % 3 ? "TRUE" : "FALSE", year, month, day, month, day, i % 24, i % 60, (i * 7) % 60,
        i % 4 ? Xml("Observa\xC3\xA7\xC3\xA3o do cliente " + std::to_string(i) + ", \"especial\"").c_str() : "");
    out << text;
  }
  out << "</ROWDATA></DATAPACKET>";
  // Flushing brings out a write error, such as a full disk, before the folder is stamped complete.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
  out.close();
  MarkComplete(dir);
  return file.string();
}

// Takes the lines that begin with the prefix and joins the rest of each to the corpus folder. A
// missing verdicts file gives an empty list, not an error.
std::vector<std::string> CorpusForms(const std::string& corpus) {
  std::vector<std::string> forms;
  std::ifstream verdicts(fs::path(corpus) / "fpc-verdicts.tsv");
  const std::string prefix = "OK\ttext\t";
  for (std::string line; std::getline(verdicts, line);)
    if (line.rfind(prefix, 0) == 0) forms.push_back((fs::path(corpus) / line.substr(prefix.size())).string());
  return forms;
}

// One path per line; a list of the same name is overwritten. The data folder must exist already,
// as it is not created here.
std::string FileList(const std::string& dataDir, const std::string& name, const std::vector<std::string>& files) {
  const fs::path list = fs::path(dataDir) / (name + ".list");
  std::ostringstream text;
  for (const std::string& f : files) text << f << '\n';
  Write(list, text.str());
  return list.string();
}

void WriteFixtureFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

// A missing stamp, one that holds no number and one of another version all count as incomplete.
bool FixtureComplete(const fs::path& dir, int version) {
  std::ifstream stamp(dir / "complete");
  int found = 0;
  return stamp >> found && found == version;
}

void MarkFixtureComplete(const fs::path& dir, int version) {
  WriteFixtureFile(dir / "complete", std::to_string(version) + "\n");
}

}  // namespace zorv_bench
