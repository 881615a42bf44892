/*
 * Builds the lookup windows that master-file screens attach to their fields. Each function binds
 * the caller's field id to a fixed title, column layout and SELECT. The layout string has four
 * items per column: the column name, its heading, then two numbers. Every statement ends with
 * STR(RECNO) after the shown columns.
 */
#include "ltl/framework/lookups.h"

namespace ltl::lookups {
namespace {
// byName defaults to 0; customerByName is the only caller that passes 1.
q32::FieldLookup make(int id, const char* title, const char* spec, const char* statement, int byName = 0) {
  return q32::FieldLookup{id, title, spec, statement, byName};
}
}  // namespace

q32::FieldLookup terminalFile(int id) {
  return make(id, "Terminal File", "REFERENCE,Reference,30,0,NAME,Name,100,0",
              "SELECT REFERENCE,NAME,STR(RECNO) FROM VXRLTL87");
}
q32::FieldLookup routeSearch(int id) {
  return make(id, "Route Search", "REFERENCE,Reference,30,0,DESCRIPT,Name,100,0",
              "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRLTL24");
}
q32::FieldLookup customerByReference(int id) {
  // customerByReference and customerByName read the same three columns of VXRAR50; only the column
  // order and byName differ.
  return make(id, "Customer File", "REFERENCE,Reference,20,0,NAME,Name,60,0,CITY,City,60,0",
              "SELECT REFERENCE,NAME,CITY,STR(RECNO) FROM VXRAR50");
}
q32::FieldLookup customerByName(int id) {
  return make(id, "Customer File", "NAME,Name,60,0,REFERENCE,Reference,20,0,CITY,City,60,0",
              "SELECT NAME,REFERENCE,CITY,STR(RECNO) FROM VXRAR50", 1);
}
q32::FieldLookup stopByReference(int id) {
  return make(id, "Stop File", "REFERENCE,Reference,20,0,NAME,Name,60,0,CITY,City,60,0",
              "SELECT REFERENCE,NAME,CITY,STR(RECNO) FROM VXRTR59");
}
q32::FieldLookup categoryFile(int id) {
  // The title is shown exactly as written here.
  return make(id, "Catogory File", "REFERENCE,Reference,20,0,DESCRIPT,Description,60,0",
              "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRAR59");
}
q32::FieldLookup ratingUnits(int id) {
  return make(id, "Rating Units", "REFERENCE,Reference,30,0,DESCRIPT,Name,100,0",
              "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRLTL79");
}
q32::FieldLookup vendors(int id) {
  return make(id, "Vendors", "REFERENCE,Reference,20,0,NAME,Name,60,0",
              "SELECT REFERENCE,NAME,STR(RECNO) FROM VXRAP50");
}
q32::FieldLookup accountSearch(int id) {
  // This is the only lookup whose statement filters rows, keeping those with LEVEL '1' or 'M'.
  return make(id, "Account Search", "ACCOUNT,Account,20,0,DEPT,Dept,10,0,LOCATION,Loc,10,0",
              "SELECT ACCOUNT,DEPT,LOCATION,STR(RECNO) FROM VXRGEN1 WHERE LEVEL = '1' OR LEVEL = 'M'");
}
q32::FieldLookup carriers(int id) {
  return make(id, "Carriers", "REFERENCE,Reference,20,0,NAME,Name,60,0",
              "SELECT REFERENCE,NAME,STR(RECNO) FROM VXRTR65");
}
q32::FieldLookup tractorFile(int id) {
  return make(id, "Tractor File", "REFERENCE,Reference,20,0,DESCRIPT,Description,60,0",
              "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRTR30");
}
q32::FieldLookup trailerFile(int id) {
  return make(id, "Trailer File", "REFERENCE,Reference,20,0,DESCRIPT,Description,60,0",
              "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRTR31");
}
q32::FieldLookup users(int id) {
  // Users has a single shown column, USERNAME.
  return make(id, "Users", "USERNAME,User,30,0", "SELECT USERNAME,STR(RECNO) FROM VXRCMP01");
}

}  // namespace ltl::lookups
