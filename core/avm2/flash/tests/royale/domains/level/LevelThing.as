package {
// A class of the level only: where it lands tells which domain the level's
// code went into.
public class LevelThing {
    public static var made:int = 0;
}
}
