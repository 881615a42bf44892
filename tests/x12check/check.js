// Parses each file named on the command line with node-x12 in strict mode (which refuses
// envelope counts and control numbers that do not match) and prints what it found, one line per
// envelope:
//   FILE <path> OK | FILE <path> FAIL <reason>
//   ISA <ISA13> <IEA01> <IEA02> <ISA06> <ISA08>
//   GS <GS06> <GE01> <GE02>
//   ST <ST01> <ST02> <SE01> <SE02> <segments counted, ST and SE included>
'use strict'
const fs = require('fs')
const { X12Parser } = require('node-x12')

for (const file of process.argv.slice(2)) {
  let lines
  try {
    const parsed = new X12Parser(true).parse(fs.readFileSync(file, 'latin1'))
    const interchanges = parsed.interchanges !== undefined ? parsed.interchanges : [parsed]
    lines = [`FILE ${file} OK`]
    for (const ic of interchanges) {
      lines.push(`ISA ${ic.header.valueOf(13)} ${ic.trailer.valueOf(1)} ${ic.trailer.valueOf(2)} ` +
        `${ic.header.valueOf(6).trim()} ${ic.header.valueOf(8).trim()}`)
      for (const g of ic.functionalGroups) {
        lines.push(`GS ${g.header.valueOf(6)} ${g.trailer.valueOf(1)} ${g.trailer.valueOf(2)}`)
        for (const t of g.transactions) {
          lines.push(`ST ${t.header.valueOf(1)} ${t.header.valueOf(2)} ${t.trailer.valueOf(1)} ` +
            `${t.trailer.valueOf(2)} ${t.segments.length + 2}`)
        }
      }
    }
  } catch (e) {
    lines = [`FILE ${file} FAIL ${String(e.message).replace(/\s+/g, ' ')}`]
  }
  process.stdout.write(lines.join('\n') + '\n')
}
