-- The nine tables of the materials databases, as the tests create them (the
-- program itself never creates a table). Databases are dialect 1 with the
-- character set NONE, so VARCHAR(n) holds n bytes of UTF-8.
--
-- The line "--@ ..." before a statement names the databases that get it.
-- {LANGUAGES n} stands for one VARCHAR(n) column per language, in the order
-- the test chooses; {NAMES} for the columns of MAT_NAMES: the languages with
-- the code column and the Enabled flag put among them where the test says.

--@ standard text
CREATE TABLE DB_VERSION (VersionString VARCHAR(50));

--@ standard customer
CREATE TABLE MATERIALS (
    CategoryID SMALLINT,
    Pelmocode SMALLINT NOT NULL,
    PrintMode SMALLINT, TaperIndex SMALLINT, DitherType SMALLINT, PrintDirec SMALLINT,
    VectorCutPPI SMALLINT, VectorMarkPPI SMALLINT, ImageDensity SMALLINT, ReductionWidth SMALLINT,
    FilterUtil INTEGER, VectorShallowCutDepth INTEGER, VectorDeepCutDepth INTEGER, WarningFlags INTEGER,
    Enabled CHAR(1), EnhancedMode CHAR(1), Have3DEntry CHAR(1), DoExport CHAR(1),
    Notes VARCHAR(180),
    PRIMARY KEY (Pelmocode));

--@ standard customer
CREATE TABLE PWR_SETTINGS (
    PowerSet SMALLINT NOT NULL, Pelmocode SMALLINT NOT NULL, ModelNo CHAR(1) NOT NULL,
    RasterTweak SMALLINT, MaxCutDepth INTEGER,
    RasterPower FLOAT, EnhancedContrast FLOAT, EnhancedDefinition FLOAT, EnhancedDensity FLOAT,
    VectorMarkPower FLOAT, VectorShallowCutPower FLOAT, VectorDeepCutPower FLOAT,
    RasterSpeed FLOAT, VectorMarkSpeed FLOAT, VectorShallowCutSpeed FLOAT, VectorDeepCutSpeed FLOAT,
    PRIMARY KEY (Pelmocode, PowerSet, ModelNo));

--@ standard customer
CREATE TABLE PWR_3D_CAL (
    Val0 SMALLINT, Val1 SMALLINT, Val2 SMALLINT, Val3 SMALLINT, Val4 SMALLINT, Val5 SMALLINT,
    Val6 SMALLINT, Val7 SMALLINT, Val8 SMALLINT, Val9 SMALLINT, Val10 SMALLINT, Val11 SMALLINT,
    Val12 SMALLINT, Val13 SMALLINT, Val14 SMALLINT, Val15 SMALLINT,
    Pelmocode SMALLINT NOT NULL,
    PRIMARY KEY (Pelmocode));

--@ customer
CREATE TABLE USER_SETTINGS (
    JobSettingsID SMALLINT NOT NULL, Pelmocode SMALLINT NOT NULL,
    FixtureType SMALLINT, FixtureSize INTEGER, MaterialThickness INTEGER, MaterialUnits CHAR(1),
    RasterIntensity SMALLINT, VectorMarkIntensity SMALLINT, VectorCutIntensity SMALLINT,
    PRIMARY KEY (JobSettingsID));

--@ standard customer
CREATE TABLE MAT_NAMES ({NAMES}, PRIMARY KEY (Pelmocode));

--@ standard customer
CREATE TABLE CATEGORIES ({LANGUAGES 50}, CategoryID SMALLINT NOT NULL, PRIMARY KEY (CategoryID));

--@ standard text
CREATE TABLE RES_STRINGS (ResourceID INTEGER NOT NULL, {LANGUAGES 1000}, PRIMARY KEY (ResourceID));

--@ standard
CREATE TABLE MAT_RANGES (CategoryID SMALLINT NOT NULL, LowestCode SMALLINT, HighestCode SMALLINT);
