; SPDX-License-Identifier: MIT
; The per-user installer of utilbd for Windows, made by tools/windows with makensis. Defines given
; by it: VERSION (2.0.0.0), OUTFILE, ICON, FILES_INSTALL and FILES_UNINSTALL (the lists of the
; dist folder's files, made from the folder itself, so that the installer ships what the zip does).
; It needs no administrator: everything goes under the user's own profile and HKCU.
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "StrFunc.nsh"
!include "WinMessages.nsh"

!define PRODUCT "Utilitário de banco de dados - MSDE"
!define COMPANY "The utilbd developers"
!define COPYRIGHT "Copyright (c) 2026 The utilbd developers. Licença MIT."
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\utilbd"
!define CLASSES "Software\Classes"
!define PROGID "utilbd.bak"
!define UNINSTALLER "utilbd-uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\utilbd"
; An upgrade goes where the installed version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\utilbd.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileDescription" "Instalador do utilbd"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductVersion" "${VERSION}"

${StrStr}
${UnStrRep}

Var Path
Var PathWhole

; Reads the user's Path into $Path, and sets $PathWhole to 0 when the value is there but cannot be
; read whole (NSIS reads at most 1023 characters), so that it is then left as it is.
!macro ReadUserPath
  StrCpy $PathWhole 1
  ClearErrors
  ReadRegStr $Path HKCU "Environment" "Path"
  ${If} ${Errors}
    StrCpy $Path ""
    ; A missing value fails too; only one that is there is too long.
    StrCpy $0 0
    ${Do}
      ClearErrors
      EnumRegValue $1 HKCU "Environment" $0
      ${If} ${Errors}
      ${OrIf} $1 == ""
        ${ExitDo}
      ${EndIf}
      ${If} $1 == "Path"
        StrCpy $PathWhole 0
        ${ExitDo}
      ${EndIf}
      IntOp $0 $0 + 1
    ${Loop}
  ${EndIf}
!macroend

; New consoles and programs started from Explorer see the changed Path.
!macro AnnounceEnvironment
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

Function AddToUserPath
  !insertmacro ReadUserPath
  ${If} $PathWhole == 0
    DetailPrint "O Path do usuário é longo demais para ser mudado aqui; $INSTDIR não foi incluído."
    Return
  ${EndIf}
  ${StrStr} $0 ";$Path;" ";$INSTDIR;"
  ${If} $0 != ""
    Return
  ${EndIf}
  ${If} $Path == ""
    StrCpy $Path "$INSTDIR"
  ${Else}
    StrCpy $Path "$Path;$INSTDIR"
  ${EndIf}
  WriteRegExpandStr HKCU "Environment" "Path" "$Path"
  ; Only a folder the installer added is taken off again.
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "PathAdded" 1
  !insertmacro AnnounceEnvironment
FunctionEnd

Function un.RemoveFromUserPath
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "PathAdded"
  ${If} $0 != 1
    Return
  ${EndIf}
  !insertmacro ReadUserPath
  ${If} $PathWhole == 0
    Return
  ${EndIf}
  ${UnStrRep} $0 ";$Path;" ";$INSTDIR;" ";"
  ; Drops the two ";" put around it.
  StrCpy $0 $0 "" 1
  StrCpy $0 $0 -1
  ${If} $0 == ""
    DeleteRegValue HKCU "Environment" "Path"
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" "$0"
  ${EndIf}
  !insertmacro AnnounceEnvironment
FunctionEnd

; "Abrir com" offers utilbd for .bak files; the default program of .bak stays whatever it was.
Function RegisterOpenWith
  StrCpy $0 '"$INSTDIR\utilbd.exe" "%1"'
  WriteRegStr HKCU "${CLASSES}\Applications\utilbd.exe" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr HKCU "${CLASSES}\Applications\utilbd.exe\DefaultIcon" "" "$INSTDIR\utilbd.exe,0"
  WriteRegStr HKCU "${CLASSES}\Applications\utilbd.exe\shell\open\command" "" "$0"
  WriteRegStr HKCU "${CLASSES}\Applications\utilbd.exe\SupportedTypes" ".bak" ""
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "Backup do SQL Server"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\utilbd.exe,0"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" "$0"
  WriteRegStr HKCU "${CLASSES}\.bak\OpenWithProgids" "${PROGID}" ""
FunctionEnd

Function un.UnregisterOpenWith
  DeleteRegKey HKCU "${CLASSES}\Applications\utilbd.exe"
  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
  DeleteRegValue HKCU "${CLASSES}\.bak\OpenWithProgids" "${PROGID}"
  ; The keys of .bak go only when nothing else is left in them.
  DeleteRegKey /ifempty HKCU "${CLASSES}\.bak\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.bak"
FunctionEnd

Function RegisterUninstall
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\utilbd.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
FunctionEnd

; An installed version is first taken off by its own uninstaller, run in place, so that files it
; had and this version has not do not stay behind; the user's files stay, as on any uninstall.
Function RemovePreviousVersion
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIfNot} ${FileExists} "$0\${UNINSTALLER}"
    Return
  ${EndIf}
  ExecWait '"$0\${UNINSTALLER}" /S _?=$0'
FunctionEnd

Section
  SetShellVarContext current
  Call RemovePreviousVersion
  !include "${FILES_INSTALL}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\utilbd.exe" "" "$INSTDIR\utilbd.exe" 0 SW_SHOWNORMAL \
    "" "${PRODUCT}"
  Call RegisterOpenWith
  Call RegisterUninstall
  Call AddToUserPath
  ; Explorer shows the new "Abrir com" entry and icons without a new session.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; Takes off only what the installer put there: the files it listed, its shortcut and registry
; entries and its folder on the Path. The scripts the program wrote beside utilbd.exe, its
; settings (HKCU\Software\utilbd), its passwords (the Credential Manager) and the local server's
; instance stay; so does the folder while it holds them.
Section "Uninstall"
  SetShellVarContext current
  Call un.RemoveFromUserPath
  Call un.UnregisterOpenWith
  Delete "${SHORTCUT}"
  !include "${FILES_UNINSTALL}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
