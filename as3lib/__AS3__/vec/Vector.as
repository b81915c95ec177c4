package __AS3__.vec {
public final dynamic class Vector {
}
}
