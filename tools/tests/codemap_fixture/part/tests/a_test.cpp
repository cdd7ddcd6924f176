// Listed by its folder.
