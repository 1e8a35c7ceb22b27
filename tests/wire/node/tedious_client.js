// SPDX-License-Identifier: MIT
// tedious against utilbd-server: node tedious_client.js PORT ENCRYPT(true|false) QUERY
// Runs QUERY, cancels it after its first row, checks that the cancel is acknowledged, runs it
// again whole on the same connection, and prints "first=N cancelled=yes again=M".
'use strict';
const { Connection, Request } = require('tedious');

const [port, encrypt, query] = process.argv.slice(2);
const connection = new Connection({
  server: '127.0.0.1',
  authentication: { type: 'default', options: { userName: 'VELMORA', password: 'Segredo1' } },
  options: {
    port: Number(port),
    encrypt: encrypt === 'true',
    trustServerCertificate: true,
    packetSize: 512,
    connectTimeout: 10000,
    requestTimeout: 20000,
  },
});

function run(cancelAfterFirst) {
  return new Promise((resolve, reject) => {
    let rows = 0;
    const request = new Request(query, (error) => {
      if (error && error.code === 'ECANCEL') return resolve({ rows, cancelled: true });
      if (error) return reject(error);
      resolve({ rows, cancelled: false });
    });
    request.on('row', () => {
      rows += 1;
      if (cancelAfterFirst && rows === 1) connection.cancel();
    });
    connection.execSql(request);
  });
}

connection.on('connect', async (error) => {
  if (error) {
    console.log('connect failed: ' + error.message);
    process.exit(1);
  }
  try {
    const first = await run(true);
    const again = await run(false);
    console.log(`first=${first.rows} cancelled=${first.cancelled ? 'yes' : 'no'} again=${again.rows}`);
    connection.close();
  } catch (failure) {
    console.log('failed: ' + failure.message);
    process.exit(1);
  }
});
connection.connect();
