// A single-precision model of Matrix3D's arithmetic (Math.fround after every
// float step), written from the rules of the class, and the random matrices
// the tests share: `node matrix3d_model.js COUNT SEED` prints, for each pair
// of matrices A and B, the lines the tests compare.
'use strict';
const f = Math.fround;

function park_miller(seed) {
    let s = seed;
    return () => {
        s = (s * 16807) % 2147483647;
        return (s / 2147483647) * 20 - 10;
    };
}

// Column-major: element k is row k % 4 of column k / 4.
function multiply(a, b) {
    const r = new Array(16);
    for (let j = 0; j < 4; ++j)
        for (let row = 0; row < 4; ++row) {
            let sum = f(0);
            for (let k = 0; k < 4; ++k) sum = f(sum + f(b[4 * j + k] * a[4 * k + row]));
            r[4 * j + row] = sum;
        }
    return r;
}

function determinant(m) {
    const at = (r, c) => m[c * 4 + r];
    const det3 = (r0, r1, r2, c0, c1, c2) =>
        f(f(f(at(r0, c0) * f(f(at(r1, c1) * at(r2, c2)) - f(at(r1, c2) * at(r2, c1)))) -
            f(at(r0, c1) * f(f(at(r1, c0) * at(r2, c2)) - f(at(r1, c2) * at(r2, c0))))) +
          f(at(r0, c2) * f(f(at(r1, c0) * at(r2, c1)) - f(at(r1, c1) * at(r2, c0)))));
    if (m[3] === 0 && m[7] === 0 && m[11] === 0) return f(m[15] * det3(0, 1, 2, 0, 1, 2));
    let det = f(0);
    const cols = [[1, 2, 3], [0, 2, 3], [0, 1, 3], [0, 1, 2]];
    for (let c = 0; c < 4; ++c) {
        const minor = det3(1, 2, 3, cols[c][0], cols[c][1], cols[c][2]);
        det = f(det + f(f((c % 2 === 0 ? 1 : -1) * at(0, c)) * minor));
    }
    return det;
}

function inverted(m) {
    const d = determinant(m);
    if (!(Math.abs(d) > f(1e-11))) return null;
    const at = (r, c) => m[4 * c + r];
    const cofactor = (r, c) => {
        const rows = [0, 1, 2, 3].filter(i => i !== r), cols = [0, 1, 2, 3].filter(i => i !== c);
        const e = (i, j) => at(rows[i], cols[j]);
        const minor = f(f(f(e(0, 0) * f(f(e(1, 1) * e(2, 2)) - f(e(1, 2) * e(2, 1)))) -
                          f(e(0, 1) * f(f(e(1, 0) * e(2, 2)) - f(e(1, 2) * e(2, 0))))) +
                        f(e(0, 2) * f(f(e(1, 0) * e(2, 1)) - f(e(1, 1) * e(2, 0)))));
        return (r + c) % 2 === 0 ? minor : -minor;
    };
    const inv = f(1 / d);
    const out = new Array(16);
    for (let r = 0; r < 4; ++r)
        for (let c = 0; c < 4; ++c) out[4 * c + r] = f(cofactor(c, r) * inv);
    return out;
}

function decompose(m, style) {
    const M = (r, c) => m[4 * c + r];
    const t = [m[12], m[13], m[14], 0];
    const sx = Math.sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const sy = Math.sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]);
    let sz = Math.sqrt(m[8] * m[8] + m[9] * m[9] + m[10] * m[10]);
    const det3 = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                 m[2] * (m[4] * m[9] - m[5] * m[8]);
    if (det3 < 0) sz = -sz;
    const sc = [sx, sy, sz];
    const r = (i, j) => M(i, j) / sc[j];
    let q = [0, 0, 0, 0];
    if (style === 'eulerAngles') {
        const y = Math.asin(-r(2, 0));
        if (r(2, 0) !== 1 && r(2, 0) !== -1) q = [Math.atan2(r(2, 1), r(2, 2)), y, Math.atan2(r(1, 0), r(0, 0)), 0];
        else q = [Math.atan2(r(0, 1), r(1, 1)), y, 0, 0];
    } else if (style === 'axisAngle') {
        const angle = Math.acos((r(0, 0) + r(1, 1) + r(2, 2) - 1) * 0.5);
        let ax = r(2, 1) - r(1, 2), ay = r(0, 2) - r(2, 0), az = r(1, 0) - r(0, 1);
        const len = Math.sqrt(ax * ax + ay * ay + az * az);
        if (len !== 0) { ax /= len; ay /= len; az /= len; } else { ax = ay = az = 0; }
        q = [ax, ay, az, angle];
    } else {
        const tr = r(0, 0) + r(1, 1) + r(2, 2);
        if (tr > 0) {
            const w = Math.sqrt(tr + 1) * 0.5, d = 4 * w;
            q = [(r(2, 1) - r(1, 2)) / d, (r(0, 2) - r(2, 0)) / d, (r(1, 0) - r(0, 1)) / d, w];
        } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
            const x = Math.sqrt(1 + r(0, 0) - r(1, 1) - r(2, 2)) * 0.5, d = 4 * x;
            q = [x, (r(0, 1) + r(1, 0)) / d, (r(0, 2) + r(2, 0)) / d, (r(2, 1) - r(1, 2)) / d];
        } else if (r(1, 1) > r(2, 2)) {
            const y = Math.sqrt(1 + r(1, 1) - r(0, 0) - r(2, 2)) * 0.5, d = 4 * y;
            q = [(r(1, 0) + r(0, 1)) / d, y, (r(2, 1) + r(1, 2)) / d, (r(0, 2) - r(2, 0)) / d];
        } else {
            const z = Math.sqrt(1 + r(2, 2) - r(0, 0) - r(1, 1)) * 0.5, d = 4 * z;
            q = [(r(0, 2) + r(2, 0)) / d, (r(2, 1) + r(1, 2)) / d, z, (r(1, 0) - r(0, 1)) / d];
        }
    }
    return [t, q, [sx, sy, sz, 0]];
}

function identity() { return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]; }

function recompose(t, q, s) {  // eulerAngles
    const rot = identity();
    const set = (r, c, v) => { rot[4 * c + r] = f(v); };
    const sx = Math.sin(q[0]), cx = Math.cos(q[0]), sy = Math.sin(q[1]), cy = Math.cos(q[1]);
    const sz = Math.sin(q[2]), cz = Math.cos(q[2]);
    set(0, 0, cy * cz); set(1, 0, cy * sz); set(2, 0, -sy);
    set(0, 1, sx * sy * cz - cx * sz); set(1, 1, sx * sy * sz + cx * cz); set(2, 1, sx * cy);
    set(0, 2, cx * sy * cz + sx * sz); set(1, 2, cx * sy * sz - sx * cz); set(2, 2, cx * cy);
    const scale = identity(); scale[0] = f(s[0]); scale[5] = f(s[1]); scale[10] = f(s[2]);
    const tr = identity(); tr[12] = f(t[0]); tr[13] = f(t[1]); tr[14] = f(t[2]);
    return multiply(tr, multiply(rot, scale));
}

function transform_vectors(e, vin) {
    const out = [];
    for (let i = 0; i + 2 < vin.length; i += 3) {
        const x = vin[i], y = vin[i + 1], z = vin[i + 2];
        out.push(((x * e[0] + y * e[4]) + z * e[8]) + e[12], ((x * e[1] + y * e[5]) + z * e[9]) + e[13],
                 ((x * e[2] + y * e[6]) + z * e[10]) + e[14]);
    }
    return out;
}

// The lines of one pair, in the order the tests print them.
function lines(i, next) {
    const a = [], b = [];
    for (let k = 0; k < 16; ++k) a.push(f(next()));
    for (let k = 0; k < 16; ++k) b.push(f(next()));
    const vin = [];
    for (let k = 0; k < 9; ++k) vin.push(next());
    const out = [];
    out.push(`${i} append ${multiply(b, a).join(' ')}`);
    out.push(`${i} prepend ${multiply(a, b).join(' ')}`);
    const inv = inverted(a);
    out.push(`${i} invert ${inv ? inv.join(' ') : 'false'}`);
    for (const style of ['eulerAngles', 'axisAngle', 'quaternion'])
        out.push(`${i} ${style} ${decompose(a, style).flat().join(' ')}`);
    const [t, q, s] = decompose(a, 'eulerAngles');
    out.push(`${i} recompose ${recompose(t, q, s).join(' ')}`);
    out.push(`${i} vectors ${transform_vectors(a, vin).join(' ')}`);
    return out;
}

if (require.main === module) {
    const count = Number(process.argv[2] || 10), seed = Number(process.argv[3] || 1);
    const next = park_miller(seed);
    const out = [];
    for (let i = 0; i < count; ++i) out.push(...lines(i, next));
    process.stdout.write(out.join('\n') + '\n');
}
