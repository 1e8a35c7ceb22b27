# SPDX-License-Identifier: MIT
# pyodbc (Debian's python3-pyodbc) through FreeTDS's driver against utilbd-server:
#   python3 pyodbc_client.py DRIVER PORT ENCRYPTION QUERY
# Runs QUERY, reads one row, cancels, runs it again whole on the same connection, and prints
# "first=1 again=N".
import sys

import pyodbc

driver, port, encryption, query = sys.argv[1:5]
connection = pyodbc.connect(
    f"DRIVER={{{driver}}};SERVER=127.0.0.1;PORT={port};UID=VELMORA;PWD=Segredo1;"
    f"Encryption={encryption};TDS_Version=7.4",
    autocommit=True, timeout=10)
cursor = connection.cursor()
cursor.execute(query)
first = cursor.fetchone()
cursor.cancel()
again = cursor.execute(query).fetchall()
print(f"first={1 if first else 0} again={len(again)}")
connection.close()
