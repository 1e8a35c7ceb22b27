# SPDX-License-Identifier: MIT
# cpack: a .deb on Linux, whose library dependencies dpkg-shlibdeps finds; a .zip elsewhere.
# The version is the project's.
set(CPACK_PACKAGE_NAME utilbd)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "utilbd")
# No mailbox answers for the project: the reserved domain says so.
set(CPACK_PACKAGE_CONTACT "Equipe utilbd <utilbd@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Utilitário de banco de dados do servidor SQL local")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION database)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Loaded at run time, so no linker record names them: the window's X11 platform plugin.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  # The console of the scripts, the Secret Service for the passwords, Qt's own dialog texts
  # in Portuguese and the ODBC driver plugin for a real server.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
      "xterm | x-terminal-emulator, gnome-keyring, qt6-translations-l10n, libqt6sql6-odbc")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "tdsodbc")
endif()
set(CPACK_PACKAGE_DESCRIPTION
    "Lista as bases de usuário do servidor SQL local e, para uma delas, gera um
backup, importa um backup, cria uma base vazia, define a base padrão do login
da aplicação ou apaga a base. Traz um servidor local de substituição
(utilbd-osql, utilbd-cmd; utilbd-server o serve pela rede, no loopback),
grava as senhas no chaveiro do sistema (utilbd-config) e faz backups
verificados pelo agendador do sistema (utilbd-backup).")

include(CPack)
