package {
public dynamic class Class {
    public native function get prototype():*;
}
}
