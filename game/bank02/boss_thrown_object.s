; The object that the side-switching boss throws: it flies along one of four paths kept as
; per-step tables (X steps ending in 0x80, Y steps at the same index; path 0 has no Y table),
; harms the player and cannot be hit. On path 0 it vanishes after its path; on the others it
; lands, tells the platforms through sAFC8 and stays until a platform has cleared the signal.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; The handler: blinking on every run; the first run sets the direction by the facing (thrown
; from the left it flies right) and starts 0x1C above and 0x10 towards the middle from the boss.
.body $5927, $594B
.entry func_02_5927
    call func_02_72fd
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $40
    ldh [hFFE2], a
    call func_3cb1
    ld b, $1C
    call func_02_7270
    ld b, $10
    ldh a, [hFFDD]
    and a
    jr z, .left
    call func_02_726a
    ret
.left:
    call func_02_7264
    ret
.states:
    dec a
.assert $594B
    rst $28
.assert $594C
.endbody
.data $594C, $5953

; State 1: one step of the path to the left.
.body $5954, $595D
.entry func_02_5954
    call func_02_597d
    jr z, func_02_595e.end
    call func_02_7264
    jr func_02_595e.step
.assert $595E
.endbody

; State 2: one step of the path to the right. The step that meets the end marker moves nothing:
; the shape moves on by 2 and the object waits 0x20 runs.
.body $595E, $597C
.entry func_02_595e
    call func_02_597d
    jr z, .end
    call func_02_726a
.step:
    call func_02_59a2
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    ret
.end:
    ld hl, hFFDB
    inc [hl]
    inc [hl]
    ld a, $03
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFEC], a
    ret
.assert $597D
.endbody

; B = the X step of path sAFC7 at the step index; Z when it is the end marker 0x80.
.body $597D, $59A1
.entry func_02_597d
    ld a, [sAFC7]
    and a
    jr nz, .path_1
    ld hl, $59E2
    jr .read
.path_1:
    dec a
    jr nz, .path_2
    ld hl, $5A63
    jr .read
.path_2:
    dec a
    jr nz, .path_3
    ld hl, $5AB4
    jr .read
.path_3:
    ld hl, $5AF1
.read:
    call func_02_716b
    ld a, b
    cp $80
    ret
.assert $59A2
.endbody

; The Y step of paths 1-3 at the same index, added to the screen Y; path 0 keeps its height.
.body $59A2, $59C2
.entry func_02_59a2
    ld a, [sAFC7]
    and a
    jr nz, .path_1
    ret
.path_1:
    dec a
    jr nz, .path_2
    ld hl, $5B3E
    jr .read
.path_2:
    dec a
    jr nz, .path_3
    ld hl, $5B8F
    jr .read
.path_3:
    ld hl, $5BCC
.read:
    call func_02_716b
    call func_02_7276
    ret
.assert $59C3
.endbody

; State 3: the wait after the path; then landed (paths 1-3: the platforms are told) or gone.
.body $59C3, $59D8
.entry func_02_59c3
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, [sAFC7]
    and a
    jr z, func_02_59d9.remove
    ld a, $01
    ld [sAFC8], a
    ld a, $04
    ldh [hFFDF], a
    ret
.assert $59D9
.endbody

; State 4: landed, until a platform has cleared the signal; then the object removes itself.
.body $59D9, $59E1
.entry func_02_59d9
    ld a, [sAFC8]
    and a
    ret nz
.remove:
    call func_02_7157
    ret
.assert $59E2
.endbody

; The paths: X steps of paths 0-3, then Y steps of paths 1-3 (the last ends at 0x5C18).
.data $59E2, $5A62
.data $5A63, $5AB3
.data $5AB4, $5AF0
.data $5AF1, $5B3D
.data $5B3E, $5B8E
.data $5B8F, $5BCB
.data $5BCC, $5C18
