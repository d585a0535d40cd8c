#pragma once
// Content checks of the five catalogs, run by check-content (one error line
// per problem):
//   - each catalog loads as an array of records with the fields the game
//     reads, of the right types; prices and video counts are not negative;
//   - IDs are unique and run without gaps from the first ID the menus ask
//     for (maps and characters from 1, vehicles and props from 0); names are
//     unique, since pictures and objects are found by name;
//   - every vehicle name, and "None", has a pose record whose pose names are
//     not empty;
//   - every catalog name finds its assets by name:
//       maps        Level/<LevelName>.json         Sprites/Shop/Maps/<LevelName>
//       props       Props/<Name>.json              Sprites/Shop/Props/<Name>
//       vehicles    Vehicles/<NameVehicle>.json    Sprites/Shop/Vehicles/<NameVehicle>
//       characters  Characters/<NameDoll>.json     Sprites/Shop/Characters/<NameDoll>
//     The pictures (the item pictures of the map list and the shops, .png
//     files or .json vector shapes; tools/gen-pictures draws them from the
//     templates at build time) are checked for every entry. Templates are
//     checked for each kind whose folder holds at least one template; a
//     missing or empty folder is skipped with an info line. Vehicle 0
//     "None" has no template.

// Runs every check above; returns the number of error lines written.
int CheckCatalogs();
