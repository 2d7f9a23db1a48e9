{ The reference the corpus benchmark compares against: Free Pascal's ObjectTextToBinary
  over the text forms of a corpus folder (those its fpc-verdicts.tsv lists as OK text),
  each pass reading every file and converting it. Prints the best pass, in wall-clock and
  CPU time, beside the size read. Usage: text_to_binary CORPUS_FOLDER [PASSES] }
program text_to_binary;

{$mode objfpc}{$H+}

uses
  SysUtils, Classes, Linux, UnixType;

function CpuSeconds: Double;
var
  T: TTimeSpec;
begin
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, @T);
  Result := T.tv_sec + T.tv_nsec / 1e9;
end;

function WallSeconds: Double;
var
  T: TTimeSpec;
begin
  clock_gettime(CLOCK_MONOTONIC, @T);
  Result := T.tv_sec + T.tv_nsec / 1e9;
end;

{ The paths of the text forms the verdicts list accepts. }
function TextForms(const Folder: string): TStringList;
const
  Prefix = 'OK'#9'text'#9;
var
  Verdicts: TStringList;
  Line: string;
begin
  Result := TStringList.Create;
  Verdicts := TStringList.Create;
  try
    Verdicts.LoadFromFile(IncludeTrailingPathDelimiter(Folder) + 'fpc-verdicts.tsv');
    for Line in Verdicts do
      if Copy(Line, 1, Length(Prefix)) = Prefix then
        Result.Add(IncludeTrailingPathDelimiter(Folder) + Copy(Line, Length(Prefix) + 1, MaxInt));
  finally
    Verdicts.Free;
  end;
end;

{ Reads and converts one form; returns the bytes read, or -1 when the converter refuses it. }
function ConvertFile(const Path: string): Int64;
var
  Input, Output: TMemoryStream;
begin
  Input := TMemoryStream.Create;
  Output := TMemoryStream.Create;
  try
    Input.LoadFromFile(Path);
    Result := Input.Size;
    try
      ObjectTextToBinary(Input, Output);
    except
      on EParserError do Result := -1;
    end;
  finally
    Output.Free;
    Input.Free;
  end;
end;

var
  Forms: TStringList;
  Passes, Pass, I, Failed: Integer;
  Bytes, Read: Int64;
  Wall, Cpu, BestWall, BestCpu: Double;
begin
  if ParamCount < 1 then
  begin
    WriteLn(StdErr, 'usage: text_to_binary CORPUS_FOLDER|@LIST [PASSES]');
    Halt(2);
  end;
  Passes := StrToIntDef(ParamStr(2), 5);
  if Copy(ParamStr(1), 1, 1) = '@' then
  begin
    Forms := TStringList.Create;
    Forms.LoadFromFile(Copy(ParamStr(1), 2, MaxInt));
  end
  else
    Forms := TextForms(ParamStr(1));
  BestWall := 1e30;
  BestCpu := 1e30;
  Bytes := 0;
  Failed := 0;
  for Pass := 1 to Passes do
  begin
    Bytes := 0;
    Failed := 0;
    Wall := WallSeconds;
    Cpu := CpuSeconds;
    for I := 0 to Forms.Count - 1 do
    begin
      Read := ConvertFile(Forms[I]);
      if Read < 0 then Inc(Failed) else Inc(Bytes, Read);
    end;
    Cpu := CpuSeconds - Cpu;
    Wall := WallSeconds - Wall;
    if Wall < BestWall then BestWall := Wall;
    if Cpu < BestCpu then BestCpu := Cpu;
  end;
  WriteLn(Format('ObjectTextToBinary (Free Pascal %s), reading and converting %d forms (%.1f MB): ' +
    '%.1f ms (CPU %.1f ms, %.1f MB/s), best of %d passes, %d refused',
    [{$I %FPCVERSION%}, Forms.Count, Bytes / 1e6, BestWall * 1e3, BestCpu * 1e3,
     Bytes / 1e6 / BestCpu, Passes, Failed]));
  Forms.Free;
end.
