// SPDX-License-Identifier: MIT
// mssql against utilbd-server: node mssql_client.js PORT ENCRYPT(true|false) QUERY
// Through mssql's pool (which checks each connection it lends), runs QUERY, then reads
// @@TRANCOUNT inside a transaction that is rolled back and after it, and prints
// "rows=N inside=1 after=0".
'use strict';
const sql = require('mssql');

const [port, encrypt, query] = process.argv.slice(2);

async function main() {
  const pool = await new sql.ConnectionPool({
    server: '127.0.0.1',
    port: Number(port),
    user: 'VELMORA',
    password: 'Segredo1',
    options: { encrypt: encrypt === 'true', trustServerCertificate: true },
    pool: { max: 2, min: 0 },
    connectionTimeout: 10000,
    requestTimeout: 20000,
  }).connect();
  const listed = await pool.request().query(query);
  const transaction = new sql.Transaction(pool);
  await transaction.begin();
  const inside = await new sql.Request(transaction).query('SELECT @@TRANCOUNT AS n');
  await transaction.rollback();
  const after = await pool.request().query('SELECT @@TRANCOUNT AS n');
  console.log(`rows=${listed.recordset.length} inside=${inside.recordset[0].n} ` +
              `after=${after.recordset[0].n}`);
  await pool.close();
}

main().catch((failure) => {
  console.log('failed: ' + failure.message);
  process.exit(1);
});
