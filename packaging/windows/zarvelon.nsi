; The Windows installer, for makensis (Debian's nsis). make-installer.sh
; stages the install tree and writes the two file lists this script
; includes; the uninstaller removes exactly what was installed.
;   makensis -DVERSION=2.7.45 -DARCH=win64 -DFILES=files.nsh -DREMOVE=remove.nsh
;            -DOUTFILE=setup.exe zarvelon.nsi
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

Name "Zarvelon ${VERSION}"
OutFile "${OUTFILE}"
!if "${ARCH}" == "win64"
  InstallDir "$PROGRAMFILES64\Zarvelon"
!else
  InstallDir "$PROGRAMFILES\Zarvelon"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zarvelon"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Zarvelon"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Zarvelon ${VERSION} setup (${ARCH})"
VIAddVersionKey "CompanyName" "Zarvelon"
VIAddVersionKey "LegalCopyright" "Zarvelon developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
!if "${ARCH}" == "win64"
  SetRegView 64
!endif
FunctionEnd

Function un.onInit
!if "${ARCH}" == "win64"
  SetRegView 64
!endif
FunctionEnd

Section "Zarvelon"
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Zarvelon ${VERSION} (${ARCH})"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Zarvelon developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only our own files: a folder that holds anything else afterwards stays.
Section "Uninstall"
  !include "${REMOVE}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
